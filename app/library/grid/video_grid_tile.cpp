/*
 * Computes a grid tile's height from its width and the text scale.
 */
#include "app/library/grid/video_grid_tile.h"

double VideoGridTile::extentFor(double textScale, double width) {
    const double title = kTitleFontSize * textScale;
    const double size = kSizeFontSize * textScale;
    // Width 272 at scale 1: 153 + 6 + 33.8 + 2 + 14.3 + 4 = 213.1.
    return width * 9.0 / 16.0 + 6 + 2 * kLineHeight * title + 2 + kLineHeight * size + 4;
}
