/*
 * Builds a full set of role colours from one seed colour, blends two such sets, and finds a seed
 * in an encoded image. Everything rests on the seed's hue: it selects the tonal palettes, and each
 * role is then a palette read at a light or a dark tone. The image path decodes to a small bitmap,
 * sorts its pixels into hue bands, averages the strongest band and hands that colour to the same
 * seed path. Blending works on finished schemes, role by role, and needs no palettes. No state is
 * kept between calls.
 */
#include "app/look/color_scheme.h"

#include "app/look/glass_style.h"
#include "app/look/hct.h"
#include "app/look/tonal_palette.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <array>

ColorScheme ColorScheme::fromSeed(const QColor& seed, bool dark) {
    const Hct source = Hct::fromColor(seed);
    // Only the hue is taken from the seed. A pale and a vivid seed of the same hue give the same
    // scheme, and the primary palette is asked for chroma 36 even when the seed is almost grey.
    const double hue = source.hue();
    const TonalPalette p(hue, 36.0);
    const TonalPalette s(hue, 16.0);
    // The sum is passed on unwrapped: a seed hue of 330 asks for hue 390, so the palette has to
    // take hues past 360.
    const TonalPalette t(hue + 60.0, 24.0);
    const TonalPalette n(hue, 6.0);
    const TonalPalette nv(hue, 8.0);
    const TonalPalette e(25.0, 84.0);

    // Light and dark tone of each role.
    const auto pick = [dark](const TonalPalette& palette, double light, double darkTone) {
        return palette.tone(dark ? darkTone : light);
    };

    ColorScheme c;
    c.dark = dark;
    // With the pair 40 and 80, primary is tone 40 in a light scheme and tone 80 in a dark one. Its
    // text colour goes the other way, 100 and 20, which keeps the two 60 tones apart in both.
    c.primary = pick(p, 40, 80);
    c.onPrimary = pick(p, 100, 20);
    c.primaryContainer = pick(p, 90, 30);
    c.onPrimaryContainer = pick(p, 10, 90);
    c.secondary = pick(s, 40, 80);
    c.onSecondary = pick(s, 100, 20);
    c.secondaryContainer = pick(s, 90, 30);
    c.onSecondaryContainer = pick(s, 10, 90);
    c.tertiary = pick(t, 40, 80);
    c.onTertiary = pick(t, 100, 20);
    c.tertiaryContainer = pick(t, 90, 30);
    c.onTertiaryContainer = pick(t, 10, 90);
    c.error = pick(e, 40, 80);
    c.onError = pick(e, 100, 20);
    c.errorContainer = pick(e, 90, 30);
    c.onErrorContainer = pick(e, 10, 90);
    c.surface = pick(n, 98, 6);
    c.onSurface = pick(n, 10, 90);
    // Copied rather than picked again, so surface and onSurface must already be set here.
    c.background = c.surface;
    c.onBackground = c.onSurface;
    c.surfaceVariant = pick(nv, 90, 30);
    c.onSurfaceVariant = pick(nv, 30, 80);
    c.outline = pick(nv, 50, 60);
    c.outlineVariant = pick(nv, 80, 30);
    // Tone 0 is black for any hue, so both brightnesses share it.
    c.shadow = n.tone(0);
    c.scrim = n.tone(0);
    c.inverseSurface = pick(n, 20, 90);
    c.inverseOnSurface = pick(n, 95, 20);
    c.inversePrimary = pick(p, 80, 40);
    c.surfaceTint = c.primary;
    c.surfaceDim = pick(n, 87, 6);
    c.surfaceBright = pick(n, 98, 24);
    c.surfaceContainerLowest = pick(n, 100, 4);
    c.surfaceContainerLow = pick(n, 96, 10);
    c.surfaceContainer = pick(n, 94, 12);
    c.surfaceContainerHigh = pick(n, 92, 17);
    c.surfaceContainerHighest = pick(n, 90, 22);
    return c;
}

ColorScheme ColorScheme::lerp(const ColorScheme& other, double t) const {
    // The ends return the schemes themselves, so a finished blend compares equal to its target
    // with no rounding left over. Values of t outside 0 to 1 are held to the nearer end.
    if (t <= 0.0) {
        return *this;
    }
    if (t >= 1.0) {
        return other;
    }
    ColorScheme c;
    // A flag has no halfway value: a blend from light to dark already reports dark at t = 0.01,
    // while its colours are still nearly light.
    c.dark = other.dark;
    c.primary = GlassStyle::lerpColor(primary, other.primary, t);
    c.onPrimary = GlassStyle::lerpColor(onPrimary, other.onPrimary, t);
    c.primaryContainer = GlassStyle::lerpColor(primaryContainer, other.primaryContainer, t);
    c.onPrimaryContainer = GlassStyle::lerpColor(onPrimaryContainer, other.onPrimaryContainer, t);
    c.secondary = GlassStyle::lerpColor(secondary, other.secondary, t);
    c.onSecondary = GlassStyle::lerpColor(onSecondary, other.onSecondary, t);
    c.secondaryContainer = GlassStyle::lerpColor(secondaryContainer, other.secondaryContainer, t);
    c.onSecondaryContainer =
        GlassStyle::lerpColor(onSecondaryContainer, other.onSecondaryContainer, t);
    c.tertiary = GlassStyle::lerpColor(tertiary, other.tertiary, t);
    c.onTertiary = GlassStyle::lerpColor(onTertiary, other.onTertiary, t);
    c.tertiaryContainer = GlassStyle::lerpColor(tertiaryContainer, other.tertiaryContainer, t);
    c.onTertiaryContainer =
        GlassStyle::lerpColor(onTertiaryContainer, other.onTertiaryContainer, t);
    c.error = GlassStyle::lerpColor(error, other.error, t);
    c.onError = GlassStyle::lerpColor(onError, other.onError, t);
    c.errorContainer = GlassStyle::lerpColor(errorContainer, other.errorContainer, t);
    c.onErrorContainer = GlassStyle::lerpColor(onErrorContainer, other.onErrorContainer, t);
    c.background = GlassStyle::lerpColor(background, other.background, t);
    c.onBackground = GlassStyle::lerpColor(onBackground, other.onBackground, t);
    c.surface = GlassStyle::lerpColor(surface, other.surface, t);
    c.onSurface = GlassStyle::lerpColor(onSurface, other.onSurface, t);
    c.surfaceVariant = GlassStyle::lerpColor(surfaceVariant, other.surfaceVariant, t);
    c.onSurfaceVariant = GlassStyle::lerpColor(onSurfaceVariant, other.onSurfaceVariant, t);
    c.outline = GlassStyle::lerpColor(outline, other.outline, t);
    c.outlineVariant = GlassStyle::lerpColor(outlineVariant, other.outlineVariant, t);
    c.shadow = GlassStyle::lerpColor(shadow, other.shadow, t);
    c.scrim = GlassStyle::lerpColor(scrim, other.scrim, t);
    c.inverseSurface = GlassStyle::lerpColor(inverseSurface, other.inverseSurface, t);
    c.inverseOnSurface = GlassStyle::lerpColor(inverseOnSurface, other.inverseOnSurface, t);
    c.inversePrimary = GlassStyle::lerpColor(inversePrimary, other.inversePrimary, t);
    c.surfaceTint = GlassStyle::lerpColor(surfaceTint, other.surfaceTint, t);
    c.surfaceDim = GlassStyle::lerpColor(surfaceDim, other.surfaceDim, t);
    c.surfaceBright = GlassStyle::lerpColor(surfaceBright, other.surfaceBright, t);
    c.surfaceContainerLowest =
        GlassStyle::lerpColor(surfaceContainerLowest, other.surfaceContainerLowest, t);
    c.surfaceContainerLow =
        GlassStyle::lerpColor(surfaceContainerLow, other.surfaceContainerLow, t);
    c.surfaceContainer = GlassStyle::lerpColor(surfaceContainer, other.surfaceContainer, t);
    c.surfaceContainerHigh =
        GlassStyle::lerpColor(surfaceContainerHigh, other.surfaceContainerHigh, t);
    c.surfaceContainerHighest =
        GlassStyle::lerpColor(surfaceContainerHighest, other.surfaceContainerHighest, t);
    return c;
}

std::optional<ColorScheme> ColorScheme::fromImage(const QByteArray& bytes, bool dark) {
    // Bounds the work to 4096 pixels whatever the picture's size. The aspect ratio is not kept,
    // which matters little since only colour sums are taken.
    constexpr int kSide = 64;
    // Chroma below this counts as grey.
    constexpr double kColourful = 12.0;
    QBuffer buffer;
    // The data has to be set before the buffer is opened, as QBuffer ignores setData while open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(QSize(kSide, kSide));
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        return std::nullopt;
    }
    // Gives every pixel the 32-bit QRgb layout that the scan line cast below relies on.
    const QImage image = decoded.convertToFormat(QImage::Format_RGB32);

    // Running sums for one hue band: weight adds up chroma, and r, g and b add up each channel
    // times chroma. Ten pixels of chroma 60 (600) therefore outweigh forty of chroma 14 (560).
    struct Band {
        double weight = 0;
        double r = 0, g = 0, b = 0;
    };
    std::array<Band, 36> bands{};
    // Unweighted sums over every pixel, grey ones included, kept for the fallback at the end.
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = QColor::fromRgb(line[x]);
            r += colour.redF();
            g += colour.greenF();
            b += colour.blueF();
            const Hct hct = Hct::fromColor(colour);
            // The hue of a near-grey pixel says little, so it joins no band; it has already been
            // counted in the plain sums.
            if (hct.chroma() < kColourful) {
                continue;
            }
            // Hue 47 falls in band 4. The remainder folds a hue of exactly 360, which would be
            // index 36, back into band 0.
            Band& band = bands[static_cast<std::size_t>(hct.hue() / 10.0) % bands.size()];
            band.weight += hct.chroma();
            band.r += colour.redF() * hct.chroma();
            band.g += colour.greenF() * hct.chroma();
            band.b += colour.blueF() * hct.chroma();
        }
    }
    const Band* best = &bands[0];
    for (const Band& band : bands) {
        // The strict comparison lets the lower hue win a tie, and leaves band 0 with weight 0 when
        // no pixel was colourful.
        if (band.weight > best->weight) {
            best = &band;
        }
    }
    QColor seed;
    if (best->weight > 0) {
        // Dividing by the summed chroma undoes the weighting: red 1.0 at chroma 30 and red 0.6 at
        // chroma 10 give (30 + 6) / 40 = 0.9.
        seed = QColor::fromRgbF(float(best->r / best->weight), float(best->g / best->weight),
                                float(best->b / best->weight));
    } else {
        // Never zero, since a decoded image that is not null has at least one pixel.
        const double count = double(image.width()) * image.height();
        seed = QColor::fromRgbF(float(r / count), float(g / count), float(b / count));
    }
    return fromSeed(seed, dark);
}
