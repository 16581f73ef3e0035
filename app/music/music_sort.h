#pragma once

// The seven orders of the song lists, in the order the sort sheet offers them. Each is stored by
// its name (MusicSortLabel::name); labels and the sort itself are MusicSortLabel's.

enum class MusicSort {
    titleAZ,
    titleZA,
    dateNewest,
    dateOldest,
    durationLongest,
    durationShortest,
    artist,
};
