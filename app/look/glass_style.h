#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The colours of the frosted-glass look: the backdrop, its three glows, and the fills of panels,
// sheets and menus with their hairline border. An immutable value, built from the theme's
// primary colour and brightness; any thread (plain data).
class GlassStyle {
    Q_GADGET
    QML_VALUE_TYPE(glassStyle)
    Q_PROPERTY(QColor background READ background CONSTANT FINAL)
    Q_PROPERTY(QList<QColor> glows READ glows CONSTANT FINAL)
    Q_PROPERTY(QColor panel READ panel CONSTANT FINAL)
    Q_PROPERTY(QColor border READ border CONSTANT FINAL)
    Q_PROPERTY(QColor sheet READ sheet CONSTANT FINAL)
    Q_PROPERTY(QColor menu READ menu CONSTANT FINAL)
    Q_PROPERTY(QColor flatPanel READ flatPanel CONSTANT FINAL)
    Q_PROPERTY(QColor flatSheet READ flatSheet CONSTANT FINAL)

public:
    GlassStyle() = default;
    GlassStyle(QColor background, QList<QColor> glows, QColor panel, QColor border, QColor sheet,
               QColor menu);

    // The style of a colour scheme with the given primary colour and brightness; black is the
    // dark theme on a pure black backdrop with fainter glows.
    static GlassStyle from(const QColor& primary, bool dark, bool black = false);

    // Every colour, the glows pairwise, linearly interpolated towards other at t; with no other,
    // this style unchanged.
    GlassStyle lerp(const std::optional<GlassStyle>& other, double t) const;

    // fg composited over bg by fg's alpha (bg keeps its own alpha where it is opaque).
    static QColor alphaBlend(const QColor& fg, const QColor& bg);
    // The HSL hue of a colour in degrees, 0 <= hue < 360; 0 for greys.
    static double hslHue(const QColor& color);
    static QColor lerpColor(const QColor& a, const QColor& b, double t);

    QColor background() const { return m_background; }
    QList<QColor> glows() const { return m_glows; }
    QColor panel() const { return m_panel; }
    QColor border() const { return m_border; }
    QColor sheet() const { return m_sheet; }
    QColor menu() const { return m_menu; }
    // The panel's fill where nothing blurs beneath it (no shader effects, or a software
    // rasteriser): the panel over the backdrop at alpha 0.88, so that the theme's text reads over
    // any picture scrolled under it, light or dark.
    QColor flatPanel() const;
    // The fill of dialogs and sheets where nothing blurs beneath them: the sheet colour at alpha
    // 0.96, so that, over the scrim, text keeps WCAG AA contrast (4.5:1) over the sharpest page
    // behind (white titles on black tiles, black on white) and no title behind shows through.
    QColor flatSheet() const;

    bool operator==(const GlassStyle& other) const = default;

private:
    QColor m_background{Qt::black};
    QList<QColor> m_glows;
    QColor m_panel;
    QColor m_border;
    QColor m_sheet;
    QColor m_menu;
};

Q_DECLARE_METATYPE(GlassStyle)
