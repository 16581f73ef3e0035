/*
 * Turns a video's metadata, plus the path and size the caller has already looked up, into the rows
 * of the details dialog. Nothing here touches the disk: a missing path or length simply leaves its
 * row out.
 */
#include "app/library/actions/video_details.h"

#include "app/library/format_bytes.h"
#include "app/player/format_playback_time.h"

#include <QFileInfo>

#include <chrono>

QString formatLength(qint64 seconds) {
    // A negative length counts as 0, so -5 reads like an empty video.
    return formatPlaybackTime(std::chrono::seconds(std::max<qint64>(0, seconds)));
}

QList<DetailRow> videoDetailRows(const MediaAsset& video, const std::optional<QString>& path,
                                 std::optional<qint64> length, const AppStrings& texts) {
    QList<DetailRow> rows;
    rows.append({texts.detailName(),
                 video.title && !video.title->isEmpty() ? *video.title : texts.untitledVideo()});
    if (path) {
        // Only the path string is split, without asking the file system: "/videos/trip/a.mp4"
        // gives "/videos/trip".
        rows.append({texts.detailLocation(), QFileInfo(*path).path()});
    }
    if (length) {
        rows.append({texts.detailSize(), formatBytes(*length)});
    }
    // One unknown side drops the whole row, so a text such as "1920 × 0" cannot appear.
    if (video.width > 0 && video.height > 0) {
        rows.append({texts.detailResolution(), QString::number(video.width) + u" \u00d7 "_qs +
                                                   QString::number(video.height)});
    }
    rows.append({texts.detailDuration(), formatLength(video.durationSeconds)});
    const QDateTime created = video.createdAt().toLocalTime();
    // An invalid date keeps its row with an empty value, unlike the optional rows, which vanish.
    rows.append({texts.detailDate(), created.isValid()
                                         ? created.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                         : QString()});
    if (video.mimeType && !video.mimeType->isEmpty()) {
        rows.append({texts.detailFormat(), *video.mimeType});
    }
    return rows;
}
