#pragma once

// The measurements of one grid tile (VideoGridTile.qml): every row of the grid has the height
// extentFor gives, so a long list scrolls without measuring any text. Stateless; any thread.

class VideoGridTile {
public:
    VideoGridTile() = delete;

    // Font sizes and line height of the title and the size line.
    static constexpr double kTitleFontSize = 13;
    static constexpr double kSizeFontSize = 11;
    static constexpr double kLineHeight = 1.3;

    // The height of a tile of that width: the 16:9 picture, a 6-pixel gap, two title lines, a
    // 2-pixel gap, one size line and 4 pixels below, the fonts grown by the text scale.
    static double extentFor(double textScale, double width);
};
