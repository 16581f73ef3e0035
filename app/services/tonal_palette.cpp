/*
 * Keeps one hue and chroma and computes a colour for each requested tone.
 */
#include "app/services/tonal_palette.h"

#include "app/services/hct.h"

TonalPalette::TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}

QColor TonalPalette::tone(double tone) const {
    return Hct::toColor(hue_, chroma_, tone);
}
