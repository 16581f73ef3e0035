#include "app/library/trashed_video.h"

#include "app/platform/phone_channel_names.h"

#include <cmath>

namespace {

// The end of the year 9999: later times do not make a usable date (and would overflow Qt's
// milliseconds).
constexpr qint64 kLastSecond = 253402300799;

// A number with any fraction dropped; none for other kinds or a double out of range.
std::optional<qint64> wholeNumber(const engine::EncodableValue& value) {
    if (const auto integer = value.asInteger()) {
        return *integer;
    }
    if (const auto real = value.asDouble()) {
        const double truncated = std::trunc(*real);
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (std::isfinite(truncated) && truncated >= -9223372036854775808.0 &&
            truncated < 9223372036854775808.0) {
            return static_cast<qint64>(truncated);
        }
    }
    return std::nullopt;
}

// The integer seconds under the key as a local time, when they are at least 1.
std::optional<QDateTime> dateAt(const engine::EncodableMap& map, const QString& key,
                                Qt::TimeSpec spec = Qt::LocalTime) {
    const engine::EncodableValue* value = map.find(key);
    const auto seconds = value != nullptr ? value->asInteger() : std::nullopt;
    if (seconds && *seconds >= 1 && *seconds <= kLastSecond) {
        return QDateTime::fromSecsSinceEpoch(*seconds, spec);
    }
    return std::nullopt;
}

} // namespace

std::optional<TrashedVideo> TrashedVideo::fromMap(const engine::EncodableMap& map) {
    TrashedVideo video;
    const engine::EncodableValue* id = map.find(phone_channels::idKey);
    if (id == nullptr || id->asString() == nullptr) {
        return std::nullopt;
    }
    video.id = *id->asString();

    if (const engine::EncodableValue* name = map.find(phone_channels::nameKey);
        name != nullptr && !name->isNull()) {
        if (name->asString() == nullptr) {
            return std::nullopt;
        }
        video.name = *name->asString();
    }

    if (const engine::EncodableValue* size = map.find(phone_channels::sizeKey);
        size != nullptr && !size->isNull()) {
        const auto bytes = wholeNumber(*size);
        if (!bytes) {
            return std::nullopt;
        }
        video.size = *bytes;
    }

    video.expires = dateAt(map, phone_channels::expiresKey);
    // Kept in UTC: the conversion to local time costs, and only rows that show need it.
    video.deleted = dateAt(map, phone_channels::deletedKey, Qt::UTC);
    return video;
}
