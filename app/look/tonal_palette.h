#pragma once

#include <QColor>

// The tones 0 (black) to 100 (white) of one hue and chroma: a Material tonal palette. Tones that
// cannot carry the chroma in sRGB get the most they can, keeping hue and tone. Plain value, any
// thread.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma);

    QColor tone(double tone) const;

    double hue() const { return hue_; }
    double chroma() const { return chroma_; }

private:
    double hue_;
    double chroma_;
};
