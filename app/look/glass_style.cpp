/*
 * Derives a whole glass palette from one primary colour and blends between palettes. from() tints
 * the background first, because the dark sheet and menu colours are mixed from it, and takes the
 * glow hues from the primary's hue. lerp() mixes two styles colour by colour, and the flat
 * variants give denser fills from the same palette. The colour arithmetic works on plain sRGB
 * channels with separate alpha.
 */
#include "app/look/glass_style.h"

#include <algorithm>
#include <cmath>

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor white(double alpha) {
    return QColor::fromRgbF(1.0F, 1.0F, 1.0F, static_cast<float>(alpha));
}

// An HSL colour as sRGB with the given alpha; hue in degrees, taken modulo 360.
QColor hsl(double hue, double saturation, double lightness, double alpha) {
    // fmod keeps the sign of its input, so a negative hue needs one more turn to land in 0 to 360.
    hue = std::fmod(hue, 360.0);
    if (hue < 0) {
        hue += 360.0;
    }
    // Chroma is the spread between the strongest and weakest channel, and match lifts all three to
    // the wanted lightness. Hue 30, saturation 0.8 and lightness 0.5 give chroma 0.8, secondary
    // 0.4 and match 0.1, so the colour is (0.9, 0.5, 0.1).
    const double chroma = (1.0 - std::abs(2.0 * lightness - 1.0)) * saturation;
    const double secondary = chroma * (1.0 - std::abs(std::fmod(hue / 60.0, 2.0) - 1.0));
    const double match = lightness - chroma / 2.0;
    double r = 0;
    double g = 0;
    double b = 0;
    if (hue < 60) {
        r = chroma, g = secondary;
    } else if (hue < 120) {
        r = secondary, g = chroma;
    } else if (hue < 180) {
        g = chroma, b = secondary;
    } else if (hue < 240) {
        g = secondary, b = chroma;
    } else if (hue < 300) {
        r = secondary, b = chroma;
    } else {
        r = chroma, b = secondary;
    }
    return QColor::fromRgbF(static_cast<float>(r + match), static_cast<float>(g + match),
                            static_cast<float>(b + match), static_cast<float>(alpha));
}

} // namespace

GlassStyle::GlassStyle(QColor background, QList<QColor> glows, QColor panel, QColor border,
                       QColor sheet, QColor menu)
    : m_background(background), m_glows(std::move(glows)), m_panel(panel), m_border(border),
      m_sheet(sheet), m_menu(menu) {}

// The black flag decides the background and the glow strength only; glow lightness, panel, border,
// sheet and menu follow the dark flag.
GlassStyle GlassStyle::from(const QColor& primary, bool dark, bool black) {
    QColor background;
    if (black) {
        background = QColor(0, 0, 0);
    } else if (dark) {
        background = alphaBlend(withAlpha(primary, 0.08), QColor(0x0C, 0x0C, 0x12));
    } else {
        background = alphaBlend(withAlpha(primary, 0.10), QColor(255, 255, 255));
    }

    const double strength = black ? 0.22 : (dark ? 0.5 : 0.55);
    const double hue = hslHue(primary);
    const double lightness = dark ? 0.5 : 0.62;
    // Only the primary's hue is used, not its saturation or lightness. The second hue lies 55
    // degrees ahead and the third 50 behind (310 ahead), each weaker than the first: in the dark
    // theme the alphas are 0.5, 0.425 and 0.4.
    QList<QColor> glows{
        hsl(hue, 0.8, lightness, strength),
        hsl(hue + 55.0, 0.8, lightness, 0.85 * strength),
        hsl(hue + 310.0, 0.8, lightness, 0.8 * strength),
    };

    const QColor panel = white(dark ? 0.07 : 0.45);
    const QColor border = white(dark ? 0.14 : 0.7);
    // Light: dense enough that tone-40 text (the primary, the muted text) keeps 4.5:1 over the
    // darkest page behind, blurred or not.
    const QColor sheet = dark ? withAlpha(alphaBlend(white(0.06), background), 0.62) : white(0.88);
    const QColor menu = dark ? withAlpha(alphaBlend(white(0.10), background), 0.95) : white(0.95);
    return GlassStyle(background, std::move(glows), panel, border, sheet, menu);
}

GlassStyle GlassStyle::lerp(const std::optional<GlassStyle>& other, double t) const {
    if (!other) {
        return *this;
    }
    // Starts from this style's glows, so those without a partner in the other style stay
    // unblended, and extra ones of the other style are left out.
    QList<QColor> glows = m_glows;
    const auto common = std::min(m_glows.size(), other->m_glows.size());
    for (qsizetype i = 0; i < common; ++i) {
        glows[i] = lerpColor(m_glows[i], other->m_glows[i], t);
    }
    return GlassStyle(lerpColor(m_background, other->m_background, t), std::move(glows),
                      lerpColor(m_panel, other->m_panel, t),
                      lerpColor(m_border, other->m_border, t),
                      lerpColor(m_sheet, other->m_sheet, t), lerpColor(m_menu, other->m_menu, t));
}

QColor GlassStyle::flatPanel() const {
    // The panel is flattened onto the background before the alpha is set, so the fill already
    // carries the background's tint.
    QColor fill = alphaBlend(m_panel, m_background);
    fill.setAlphaF(0.88f);
    return fill;
}

QColor GlassStyle::flatSheet() const {
    // Replaces the sheet's alpha instead of multiplying it; the colour itself stays the same.
    QColor fill = m_sheet;
    fill.setAlphaF(0.96f);
    return fill;
}

// Source-over blending of colours that are not premultiplied, hence the division by the resulting
// alpha. White at 0.5 over black at 0.5 gives alpha 0.75 and channels of 0.5 / 0.75, about 0.67.
// Over an opaque background the result is opaque.
QColor GlassStyle::alphaBlend(const QColor& fg, const QColor& bg) {
    const double a = fg.alphaF();
    if (a <= 0.0) {
        return bg;
    }
    const double backA = bg.alphaF();
    const double outA = a + backA * (1.0 - a);
    if (outA <= 0.0) {
        return QColor(0, 0, 0, 0);
    }
    const auto channel = [&](double f, double b) {
        return static_cast<float>((f * a + b * backA * (1.0 - a)) / outA);
    };
    return QColor::fromRgbF(channel(fg.redF(), bg.redF()), channel(fg.greenF(), bg.greenF()),
                            channel(fg.blueF(), bg.blueF()), static_cast<float>(outA));
}

double GlassStyle::hslHue(const QColor& color) {
    const QColor rgb = color.toRgb();
    const double r = rgb.redF();
    const double g = rgb.greenF();
    const double b = rgb.blueF();
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    // A grey has no hue; 0 stands in for it and avoids dividing by zero.
    if (delta <= 0.0) {
        return 0.0;
    }
    double hue = 0;
    if (max == r) {
        // Negative when blue exceeds green: (1, 0, 0.5) gives -30, which the correction below
        // turns into 330.
        hue = 60.0 * std::fmod((g - b) / delta, 6.0);
    } else if (max == g) {
        hue = 60.0 * ((b - r) / delta + 2.0);
    } else {
        hue = 60.0 * ((r - g) / delta + 4.0);
    }
    if (hue < 0) {
        hue += 360.0;
    }
    // Adding 360 to a tiny negative hue can round to exactly 360, which is folded back to 0.
    return hue >= 360.0 ? hue - 360.0 : hue;
}

QColor GlassStyle::lerpColor(const QColor& a, const QColor& b, double t) {
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    const auto mix = [t](float p, float q) {
        // The clamp keeps channels valid when t lies outside 0 to 1, as an overshooting animation
        // curve may produce.
        return static_cast<float>(std::clamp(p + (q - p) * t, 0.0, 1.0));
    };
    return QColor::fromRgbF(mix(x.redF(), y.redF()), mix(x.greenF(), y.greenF()),
                            mix(x.blueF(), y.blueF()), mix(x.alphaF(), y.alphaF()));
}
