/*
 * Works out column counts and tile widths for the video grid, and builds hero tags.
 */
#include "app/library/grid/video_grid.h"

#include <algorithm>
#include <cmath>

QString VideoGrid::heroTagFor(const QString& prefix, const MediaAsset& asset) {
    return prefix + u':' + asset.id;
}

int VideoGrid::columnsFor(double width, int columns) {
    if (columns >= 1) {
        return columns;
    }
    // Written as a negation so that NaN also gives one column.
    if (!(width > 0)) {
        return 1;
    }
    // A width of 800 gives 800 / 272 = 2.94, so 3 columns.
    const double automatic = std::ceil(width / kTargetTileWidth);
    return static_cast<int>(std::clamp(automatic, 1.0, static_cast<double>(kMaxColumns)));
}

double VideoGrid::tileWidthFor(double width, int columns) {
    const int n = std::max(columns, 1);
    // Three columns in 800 leave (800 - 24) / 3 = 258.7 each; a width smaller than the gaps gives
    // 0.
    return std::max(0.0, (width - kColumnSpacing * (n - 1)) / n);
}
