/*
 * Turns a recently opened video into its stored JSON object and back. Writing puts out the same
 * five members each time, while reading insists on a text id alone and gives any other unusable
 * member its default. An unset time is written as 0 and so comes back as the epoch, a valid
 * date-time.
 */
#include "app/library/recent_entry.h"

using Json = nlohmann::ordered_json;

namespace {
// The range of a date-time: 100,000,000 days either side of the epoch (as in ECMAScript).
constexpr qint64 kMaxTimeMs = 8'640'000'000'000'000;
} // namespace

Json RecentEntry::toJson() const {
    Json json = Json::object();
    json["id"] = StoredValue::text(assetId);
    json["name"] = StoredValue::text(name);
    json["time"] = time.isValid() ? time.toMSecsSinceEpoch() : qint64{0};
    json["pos"] = pos;
    json["dur"] = dur;
    return json;
}

std::optional<RecentEntry> RecentEntry::fromJson(const Json& json, bool* lossy) {
    const Json* id = StoredValue::member(json, "id");
    const std::optional<QString> assetId = id ? StoredValue::asText(*id) : std::nullopt;
    if (!assetId) {
        return std::nullopt;
    }
    // Collected here and passed on only when true, so one caller flag can serve many entries: an
    // intact entry does not clear it.
    bool lost = false;
    RecentEntry entry;
    entry.assetId = *assetId;
    if (const Json* name = StoredValue::member(json, "name")) {
        if (auto text = StoredValue::asText(*name)) {
            entry.name = *text;
        } else {
            lost = true;
        }
    }
    const auto integer = [&](std::string_view member) -> qint64 {
        const Json* value = StoredValue::member(json, member);
        if (!value) {
            return 0;
        }
        if (auto number = StoredValue::asInteger(*value)) {
            return *number;
        }
        lost = true;
        return 0;
    };
    qint64 time = integer("time");
    // A time of 8,640,000,000,000,001 is replaced by 0, not moved to the nearest limit.
    if (time < -kMaxTimeMs || time > kMaxTimeMs) {
        lost = true;
        time = 0;
    }
    entry.time = QDateTime::fromMSecsSinceEpoch(time);
    entry.pos = integer("pos");
    entry.dur = integer("dur");
    if (lossy && lost) {
        *lossy = true;
    }
    return entry;
}
