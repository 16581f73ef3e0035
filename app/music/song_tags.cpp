/*
 * Collects the open song's tags by asking the player for a count and then for each key and value
 * in turn. A count of zero may only mean that the tags are not there yet, so the read is repeated
 * after a pause. As each wait lets other work run, the caller's superseded() is asked again before
 * results are used.
 */
#include "app/music/song_tags.h"

#include "app/music/music_logging.h"
#include "app/music/timer_wait.h"
#include "app/platform/mpv_backend.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace {

const QString kCount = QStringLiteral("metadata/list/count");

// For example, entry(0, "key") gives "metadata/list/0/key".
QString entry(int n, const char* field) {
    return QStringLiteral("metadata/list/%1/%2").arg(n).arg(QLatin1String(field));
}

// Turns a failed read into no value, so one bad property does not end the whole read.
QCoro::Task<std::optional<QString>> readText(MpvBackend& mpv, QString name) {
    try {
        co_return co_await mpv.propertyText(name);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace

void SongTags::insert(const QString& key, const QString& value) {
    if (!m_values.contains(key)) {
        m_keys.append(key);
    }
    m_values.insert(key, value);
}

QCoro::Task<SongTags> SongTags::read(MpvBackend* mpv, ScreenTimers& timers,
                                     std::function<bool()> superseded) {
    SongTags tags;
    if (mpv == nullptr) {
        co_return tags;
    }
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const std::optional<QString> countText = co_await readText(*mpv, kCount);
        if (superseded()) {
            co_return SongTags();
        }
        // A missing, non-numeric or negative count becomes 0, which leads to another try.
        const int count = countText ? std::max(countText->toInt(), 0) : 0;
        for (int n = 0; n < std::min(count, kMostTags); ++n) {
            const std::optional<QString> key = co_await readText(*mpv, entry(n, "key"));
            const std::optional<QString> value = co_await readText(*mpv, entry(n, "value"));
            if (superseded()) {
                co_return SongTags();
            }
            if (key && value) {
                tags.insert(key->toLower(), *value);
            }
        }
        if (count > 0) {
            break;
        }
        // No pause follows the last try: three tries wait twice, 600 ms in all.
        if (attempt < kTries) {
            co_await waitFor(timers, kRetry);
            if (superseded()) {
                co_return SongTags();
            }
        }
    }
    co_return tags;
}
