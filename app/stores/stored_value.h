#pragma once

// Reading a store's key the way every store reads it: an absent key is the empty value; a value
// that cannot be read (not text, not JSON, the wrong top-level kind, the wrong stored type) is
// also the empty value but is marked damaged, so that the write that replaces it keeps the stored
// value aside first (PreferenceBatch::keepAside). Decoding never throws. Static; UI thread.

#include "app/platform/preferences.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

class StoredValue {
public:
    enum class Kind { Array, Object };

    struct JsonRead {
        // An array or an object, as asked; empty when absent or damaged.
        nlohmann::ordered_json value;
        // Something stored could not be read. Stores also set it when they skip an element.
        bool damaged = false;
    };
    struct IdSetRead {
        // The ids in stored order, each once.
        QStringList ids;
        bool damaged = false;
    };

    // Reads a JSON text key as an array or an object.
    static JsonRead readJson(const QString& key, Kind kind);
    // The same for a value read earlier (none: the key was absent). Any thread, so a large value
    // read on the UI thread can be decoded on a worker.
    static JsonRead decodeJson(const std::optional<PreferenceValue>& stored, Kind kind);
    // Reads a list-of-texts key as a set that keeps its insertion order.
    static IdSetRead readIdSet(const QString& key);

    // The encoded text of a value (compact). Never throws.
    static QString encode(const nlohmann::ordered_json& value);

    // Member helpers; each answers nullopt (or nullptr) when the member is absent or of another
    // kind. An integer is a JSON integer that fits in 64 bits signed: 1.0 is not an integer.
    static const nlohmann::ordered_json* member(const nlohmann::ordered_json& object,
                                                std::string_view name);
    static std::optional<QString> asText(const nlohmann::ordered_json& value);
    static std::optional<qint64> asInteger(const nlohmann::ordered_json& value);
    static nlohmann::ordered_json text(const QString& value);
};
