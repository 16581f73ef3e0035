/*
 * Formats the length badge and limits the bar's fraction, each from its argument alone.
 */
#include "app/library/grid/video_thumbnail.h"

#include <algorithm>

namespace {
QString twoDigits(qint64 n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

QString VideoThumbnail::lengthText(qint64 seconds) {
    if (seconds <= 0) {
        return {};
    }
    const qint64 hours = seconds / 3600;
    // 3723 seconds: 1 hour, 62 % 60 = 2 minutes, 3 seconds, so "1:02:03".
    const qint64 minutes = (seconds / 60) % 60;
    const QString tail = twoDigits(minutes) + u':' + twoDigits(seconds % 60);
    return hours > 0 ? QString::number(hours) + u':' + tail : tail;
}

double VideoThumbnail::barFraction(double progress) {
    return std::clamp(progress, 0.0, 1.0);
}
