/*
 * Turns microseconds into a clock text by whole-number division, dropping the fraction of a
 * second. 3,723,500,000 microseconds gives 3723 seconds, then 62 minutes, then 1 hour with 2
 * minutes and 3 seconds left over: "1:02:03".
 */
#include "app/player/format_playback_time.h"

QString formatPlaybackTime(std::chrono::microseconds duration) {
    if (duration.count() < 0) {
        // One minute digit here, unlike zero: the controls rely on telling the two apart.
        return QStringLiteral("0:00");
    }
    const qint64 micros = duration.count();
    const qint64 totalSeconds = micros / 1000000;
    const qint64 totalMinutes = totalSeconds / 60;
    const qint64 hours = totalMinutes / 60;
    // Minutes and seconds are remainders below 60, so two digits hold them.
    const qint64 minutes = totalMinutes - 60 * hours;
    const qint64 seconds = totalSeconds - 60 * totalMinutes;
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (hours == 0) {
        return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
    }
    return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') +
           twoDigits(seconds);
}
