/*
 * Turns the player settings into the values the subtitles are drawn with; out-of-range colour and
 * position numbers fall to the default cases.
 */
#include "app/player/subtitle_style.h"

#include "app/player/player_prefs.h"

#include <cmath>

SubtitleStyle SubtitleStyle::fromPrefs() {
    SubtitleStyle style;
    style.color = colorFor(PlayerPrefs::subColor);
    style.hasBackground = PlayerPrefs::subBg;
    // The value is ARGB: black at alpha 0xAA, 170 of 255, about two thirds opaque.
    style.background = PlayerPrefs::subBg ? QColor::fromRgba(0xAA000000) : QColor(Qt::transparent);
    // Rounds to the nearest pixel, halves away from zero: 32.5 gives 33.
    style.pixelSize = static_cast<int>(std::lround(PlayerPrefs::subSize));
    style.weight = PlayerPrefs::subBold ? 700 : 400;
    style.outline = PlayerPrefs::subOutline;
    style.bottomMargin = bottomMarginFor(PlayerPrefs::subPos);
    return style;
}

QColor SubtitleStyle::colorFor(int subColor) {
    switch (subColor) {
    case 1:
        return QColor(Qt::yellow);
    case 2:
        return QColor(Qt::cyan);
    default:
        return QColor(Qt::white);
    }
}

int SubtitleStyle::bottomMarginFor(int subPos) {
    switch (subPos) {
    case 1:
        return 96;
    case 2:
        return 200;
    default:
        return 24;
    }
}
