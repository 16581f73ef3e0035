/*
 * Exposes the constants and calculations of VideoGrid and VideoGridTile to QML, adding no rules of
 * its own, so C++ and QML lay out by the same numbers.
 */
#include "app/library/grid/video_grid_metrics.h"

#include "app/library/grid/video_grid.h"
#include "app/library/grid/video_grid_tile.h"

VideoGridMetrics::VideoGridMetrics(QObject* parent) : QObject(parent) {}

double VideoGridMetrics::margin() const {
    return VideoGrid::kMargin;
}

double VideoGridMetrics::columnSpacing() const {
    return VideoGrid::kColumnSpacing;
}

double VideoGridMetrics::rowSpacing() const {
    return VideoGrid::kRowSpacing;
}

int VideoGridMetrics::columnsFor(double width, int columns) const {
    return VideoGrid::columnsFor(width, columns);
}

double VideoGridMetrics::tileWidthFor(double width, int columns) const {
    return VideoGrid::tileWidthFor(width, columns);
}

double VideoGridMetrics::tileExtent(double width, double textScale) const {
    // The arguments swap places here: extentFor takes the scale first, and as both are doubles a
    // mix-up would still compile.
    return VideoGridTile::extentFor(textScale, width);
}
