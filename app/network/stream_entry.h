#pragma once

// One saved network stream of the history: its address, an optional name, the pin that keeps it
// from falling off the list, request headers and whether it is a channel list. A plain value.

#include "app/stores/stored_value.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class StreamEntry {
public:
    using Headers = QMap<QString, QString>;

    QString url;                 // "url", always written
    std::optional<QString> name; // "name", written when present and not empty
    bool pinned = false;         // "pin", written (as true) when true
    Headers headers;             // "h", written when not empty; sent with every request
    bool isList = false;         // "list", written (as true) when true: an IPTV channel list

    // The name when not empty, else the name taken from the address, else the address.
    QString label() const;

    // A copy with the name from `name` (which may yield none, clearing it) when given, and the
    // pin when given; url, headers and isList are carried over.
    StreamEntry copyWith(std::function<std::optional<QString>()> name = {},
                         std::optional<bool> pinned = std::nullopt) const;

    nlohmann::ordered_json toJson() const;

    // None unless the value is an object with a text "url". A member of the wrong kind reads as
    // absent ("h": only its text pairs are kept) and sets `lossy`.
    static std::optional<StreamEntry> fromJson(const nlohmann::ordered_json& json,
                                               bool* lossy = nullptr);

    bool operator==(const StreamEntry&) const = default;
};
