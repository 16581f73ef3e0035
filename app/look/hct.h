#pragma once

#include <QColor>

// A colour as hue, chroma and tone: hue and chroma of the CAM16 colour appearance model (standard
// viewing conditions: D65 white, an average surround, a mid-grey background), tone the CIE L*
// lightness (0 black, 100 white). Equal tones have equal luminance whatever the hue, which is what
// lets the theme's tonal palettes pair colours by contrast. Plain value, any thread.
class Hct {
public:
    static Hct fromColor(const QColor& color);

    // The sRGB colour with the tone and hue, and the chroma when it fits in sRGB at that tone;
    // otherwise the largest chroma that does (so the tone and hue are always kept). Opaque.
    static QColor toColor(double hue, double chroma, double tone);

    double hue() const { return hue_; }
    double chroma() const { return chroma_; }
    double tone() const { return tone_; }

    // CIE L* of a relative luminance Y in 0..100, and back.
    static double lstarFromY(double y);
    static double yFromLstar(double lstar);

private:
    Hct(double hue, double chroma, double tone) : hue_(hue), chroma_(chroma), tone_(tone) {}

    double hue_;
    double chroma_;
    double tone_;
};
