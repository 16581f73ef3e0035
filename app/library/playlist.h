#pragma once

// A named, ordered list of item ids (videos or songs) with an identifier unique in its store.
// A plain value.

#include "app/stores/stored_value.h"

#include <QString>
#include <QStringList>

#include <optional>

class Playlist {
public:
    QString id;        // "id": decimal microseconds since the epoch at creation, made unique
    QString name;      // "name": display name
    QStringList items; // "items": item ids in play order

    // All three members.
    nlohmann::ordered_json toJson() const;

    // None unless the value is an object with a text "id". A "name" that is not text reads as
    // "", "items" that is not an array as empty, and items that are not texts are skipped; each
    // of these sets `lossy`.
    static std::optional<Playlist> fromJson(const nlohmann::ordered_json& json,
                                            bool* lossy = nullptr);

    // The same id, with the given name and items where given.
    Playlist copyWith(std::optional<QString> newName = std::nullopt,
                      std::optional<QStringList> assetIds = std::nullopt) const;

    bool operator==(const Playlist&) const = default;
};
