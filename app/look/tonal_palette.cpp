/*
 * Keeps hue and chroma fixed and leaves each tone's conversion to Hct.
 */
#include "app/look/tonal_palette.h"

#include "app/look/hct.h"

TonalPalette::TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}

QColor TonalPalette::tone(double tone) const {
    return Hct::toColor(hue_, chroma_, tone);
}
