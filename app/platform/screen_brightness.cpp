/*
 * Holds one brightness value, signals only real changes, and converts it to the opacity of a black
 * layer.
 */
#include "app/platform/screen_brightness.h"

#include <algorithm>
#include <cmath>

ScreenBrightness::ScreenBrightness(QObject* parent) : QObject(parent) {}

ScreenBrightness& ScreenBrightness::instance() {
    static ScreenBrightness brightness;
    return brightness;
}

void ScreenBrightness::setValue(double value) {
    // NaN and infinities count as 1, the normal picture.
    const double limited = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0;
    if (limited == m_value) {
        return;
    }
    m_value = limited;
    Q_EMIT changed(m_value);
}

// Brightness 0.4 gives 0.6 * 0.85 = 0.51.
double ScreenBrightness::dimFor(double brightness) {
    return (1.0 - std::clamp(brightness, 0.0, 1.0)) * kMaxDim;
}
