#pragma once

// The eight orders of the video lists, in the order the sort picker offers them. Each is stored
// by its name (LibrarySortOrderLabel::name); labels and sort keys are LibrarySortOrderLabel's.

enum class LibrarySortOrder {
    dateNewest,
    dateOldest,
    nameAZ,
    nameZA,
    durationLongest,
    durationShortest,
    sizeLargest,
    sizeSmallest,
};
