#pragma once

// What the picture of one video (VideoThumbnail.qml) shows over its image: the length badge and
// whether the watched fraction draws the tick or the progress bar. Stateless; any thread.

#include <QString>
#include <QtGlobal>

class VideoThumbnail {
public:
    VideoThumbnail() = delete;

    // From this watched fraction on the picture shows the watched tick instead of the bar.
    static constexpr double kWatched = 0.95;

    // The length badge: "05:07", and from one hour on "1:02:03"; empty for 0 seconds or less
    // (no badge).
    static QString lengthText(qint64 seconds);

    // True when the fraction shows the watched tick.
    static bool isWatched(double progress) { return progress >= kWatched; }
    // The filled part of the progress bar, 0..1.
    static double barFraction(double progress);
};
