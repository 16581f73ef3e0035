/*
 * Turns a saved stream into its display text, into JSON and back. toJson leaves out members that
 * hold their default, and fromJson reads a missing member as that default, so the two must change
 * together. Members of the wrong kind do not reject an entry; they are dropped and reported
 * through the flag.
 */
#include "app/network/stream_entry.h"

#include "app/models/play_item.h"

#include <QUrl>

using Json = nlohmann::ordered_json;

QString StreamEntry::label() const {
    if (name && !name->isEmpty()) {
        return *name;
    }
    if (auto fromAddress = PlayItem::nameFromUrl(QUrl(url))) {
        return *fromAddress;
    }
    return url;
}

StreamEntry StreamEntry::copyWith(std::function<std::optional<QString>()> newName,
                                  std::optional<bool> newPinned) const {
    StreamEntry copy = *this;
    // An empty function means "keep the name", while a function that yields none clears it; a
    // plain optional could not tell these two apart.
    if (newName) {
        copy.name = newName();
    }
    if (newPinned) {
        copy.pinned = *newPinned;
    }
    return copy;
}

Json StreamEntry::toJson() const {
    Json json = Json::object();
    json["url"] = StoredValue::text(url);
    if (name && !name->isEmpty()) {
        json["name"] = StoredValue::text(*name);
    }
    if (pinned) {
        json["pin"] = true;
    }
    if (!headers.isEmpty()) {
        Json object = Json::object();
        for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
            object[it.key().toStdString()] = StoredValue::text(it.value());
        }
        json["h"] = std::move(object);
    }
    if (isList) {
        json["list"] = true;
    }
    return json;
}

std::optional<StreamEntry> StreamEntry::fromJson(const Json& json, bool* lossy) {
    const Json* url = StoredValue::member(json, "url");
    const std::optional<QString> address = url ? StoredValue::asText(*url) : std::nullopt;
    if (!address) {
        return std::nullopt;
    }
    bool lost = false;
    StreamEntry entry;
    entry.url = *address;
    if (const Json* name = StoredValue::member(json, "name")) {
        // An empty stored text gives a present but empty name, which label() passes over and
        // toJson() drops.
        entry.name = StoredValue::asText(*name);
        lost = lost || !entry.name;
    }
    // A missing member is plain false, but one that is not a boolean, such as 1 or "true", reads
    // as false and counts as lost.
    const auto flag = [&](std::string_view member) {
        const Json* value = StoredValue::member(json, member);
        if (value && !value->is_boolean()) {
            lost = true;
        }
        return value && value->is_boolean() && value->get<bool>();
    };
    entry.pinned = flag("pin");
    entry.isList = flag("list");
    if (const Json* headers = StoredValue::member(json, "h")) {
        if (headers->is_object()) {
            for (const auto& [key, value] : headers->items()) {
                if (auto text = StoredValue::asText(value)) {
                    entry.headers.insert(QString::fromStdString(key), *text);
                } else {
                    lost = true;
                }
            }
        } else {
            lost = true;
        }
    }
    // The flag is only raised, never lowered, so a caller can gather the losses of many entries in
    // one variable.
    if (lossy && lost) {
        *lossy = true;
    }
    return entry;
}
