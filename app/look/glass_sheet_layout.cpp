/*
 * Computes a sheet's size limits, its fill and whether a released drag closes it, from the
 * arguments and fixed constants alone.
 */
#include "app/look/glass_sheet_layout.h"

#include <algorithm>

double GlassSheetLayout::maxHeight(double available, bool scrollControlled, double maxFraction) {
    available = std::max(available, 0.0);
    double limit = scrollControlled ? available : available * kDefaultHeightFraction;
    // The stricter limit wins: with 800 available and a fraction of 0.7, the result is 450 by
    // default and 560 when scroll-controlled.
    if (maxFraction > 0) {
        limit = std::min(limit, available * std::min(maxFraction, 1.0));
    }
    return limit;
}

double GlassSheetLayout::width(double available) {
    return std::clamp(available, 0.0, kMaxWidth);
}

bool GlassSheetLayout::closesOnRelease(double dragged, double sheetHeight, double velocity) {
    // A fast fling decides by direction, whatever the distance. Otherwise 250 of 400 pixels
    // (0.625) closes and exactly half does not.
    if (velocity > kFlingVelocity) {
        return true;
    }
    if (velocity < -kFlingVelocity || sheetHeight <= 0) {
        return false;
    }
    return dragged / sheetHeight > kCloseFraction;
}

QColor GlassSheetLayout::fill(bool hasTint, const QColor& tint, const QColor& glassSheet) {
    if (!hasTint || !tint.isValid()) {
        return glassSheet;
    }
    return tint.toRgb();
}
