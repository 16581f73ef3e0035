/*
 * Converts a playlist to and from its stored JSON object and makes changed copies of it. Only the
 * id is essential when reading; other unusable parts are dropped and reported through a flag.
 */
#include "app/library/playlist.h"

using Json = nlohmann::ordered_json;

Json Playlist::toJson() const {
    Json json = Json::object();
    json["id"] = StoredValue::text(id);
    json["name"] = StoredValue::text(name);
    Json array = Json::array();
    for (const QString& item : items) {
        array.push_back(StoredValue::text(item));
    }
    json["items"] = std::move(array);
    return json;
}

// Items ["a", 7, "b"] read as a, b with the loss flagged. A missing name or items member just
// leaves the default and is no loss.
std::optional<Playlist> Playlist::fromJson(const Json& json, bool* lossy) {
    const Json* id = StoredValue::member(json, "id");
    const std::optional<QString> text = id ? StoredValue::asText(*id) : std::nullopt;
    if (!text) {
        return std::nullopt;
    }
    bool lost = false;
    Playlist playlist;
    playlist.id = *text;
    if (const Json* name = StoredValue::member(json, "name")) {
        if (auto value = StoredValue::asText(*name)) {
            playlist.name = *value;
        } else {
            lost = true;
        }
    }
    if (const Json* items = StoredValue::member(json, "items")) {
        if (items->is_array()) {
            for (const Json& item : *items) {
                if (auto value = StoredValue::asText(item)) {
                    playlist.items.append(*value);
                } else {
                    lost = true;
                }
            }
        } else {
            lost = true;
        }
    }
    // The flag is only raised and not reset, so a caller can pass the same one for a whole series
    // of playlists.
    if (lossy && lost) {
        *lossy = true;
    }
    return playlist;
}

Playlist Playlist::copyWith(std::optional<QString> newName,
                            std::optional<QStringList> assetIds) const {
    Playlist copy = *this;
    if (newName) {
        copy.name = std::move(*newName);
    }
    // An empty list that is given clears the items; only an absent one keeps them.
    if (assetIds) {
        copy.items = std::move(*assetIds);
    }
    return copy;
}
