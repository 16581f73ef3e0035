#pragma once

// The layout rules of the scrolling grid of videos (VideoGrid.qml) and the hero tag that links a
// tile's picture with the player screen's opening picture. Stateless; any thread.

#include "app/models/media_asset.h"

#include <QString>

class VideoGrid {
public:
    VideoGrid() = delete;

    // Margin around the grid, space between columns and between rows, in logical pixels.
    static constexpr double kMargin = 12;
    static constexpr double kColumnSpacing = 12;
    static constexpr double kRowSpacing = 14;
    // The automatic column count aims at tiles about this wide.
    static constexpr double kTargetTileWidth = 272;
    static constexpr int kMaxColumns = 12;

    // The prefix, ":" and the asset's id. Prefixes in use: "all", "favorites", "folder",
    // "playlist" and "continue".
    static QString heroTagFor(const QString& prefix, const MediaAsset& asset);

    // The column count for a width inside the margins: `columns` when it is 1 or more, else
    // width ÷ 272 rounded up, clamped to 1..12.
    static int columnsFor(double width, int columns);

    // The width of one tile when `columns` tiles share `width` with the column spacing between
    // them.
    static double tileWidthFor(double width, int columns);
};
