#include "app/look/library_skeleton_layout.h"

#include <algorithm>
#include <cmath>

int LibrarySkeletonLayout::columns(double width) {
    if (!(width > 0)) {
        return 1;
    }
    // The fewest cells that keep each at most kMaxCellWidth: n cells and their n - 1 gaps must
    // cover the width, n * (cell + gap) >= width + gap.
    return std::max(1, static_cast<int>(
                           std::ceil((width + kColumnSpacing) / (kMaxCellWidth + kColumnSpacing))));
}

QSizeF LibrarySkeletonLayout::cellSize(double width) {
    const int n = columns(width);
    const double cell = std::max(0.0, (std::max(width, 0.0) - (n - 1) * kColumnSpacing) / n);
    return QSizeF(cell, cell / kAspect);
}
