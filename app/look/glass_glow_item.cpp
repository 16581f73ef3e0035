/*
 * Paints an opaque background with radial glows over it and registers the item as the shared
 * backdrop in GlassEffects while it is marked shared. Colours come from the style and places from
 * a fixed table, paired by index. A new style or size schedules a repaint; a mere move does not.
 */
#include "app/look/glass_glow_item.h"

#include "app/look/glass_effects.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {
// Positions are relative to the area's centre, so the glows keep their arrangement at any aspect
// ratio.
struct GlowPlace {
    double x;      // alignment: -1 left edge, 1 right edge
    double y;      // -1 top edge, 1 bottom edge
    double radius; // fraction of the shorter side
};
constexpr GlowPlace kPlaces[] = {{-0.9, -0.85, 0.95}, {1.0, -0.1, 0.85}, {-0.6, 1.0, 1.0}};
constexpr int kTextureDivisor = 4;
} // namespace

GlassGlowItem::GlassGlowItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // Opaque painting promises that paint() covers every pixel, which its first fill does.
    setOpaquePainting(true);
    setAntialiasing(false);
}

GlassGlowItem::~GlassGlowItem() {
    // Another shared item may have registered since, and its registration must stay.
    if (GlassEffects::instance().backdrop() == this) {
        GlassEffects::instance().setBackdrop(nullptr);
    }
}

void GlassGlowItem::setShared(bool shared) {
    if (shared == m_shared) {
        return;
    }
    m_shared = shared;
    Q_EMIT sharedChanged();
    // Before completion only the flag is stored; componentComplete() then registers the item if
    // the flag is still set.
    if (isComponentComplete()) {
        if (shared) {
            GlassEffects::instance().setBackdrop(this);
        } else if (GlassEffects::instance().backdrop() == this) {
            GlassEffects::instance().setBackdrop(nullptr);
        }
    }
}

void GlassGlowItem::componentComplete() {
    QQuickPaintedItem::componentComplete();
    if (m_shared) {
        GlassEffects::instance().setBackdrop(this);
    }
}

void GlassGlowItem::setStyle(const GlassStyle& style) {
    if (style == m_style) {
        return;
    }
    m_style = style;
    Q_EMIT styleChanged();
    update();
}

std::vector<GlassGlowItem::Glow> GlassGlowItem::glowGeometry(const QSizeF& size) {
    const double shorter = std::min(size.width(), size.height());
    std::vector<Glow> glows;
    for (const GlowPlace& place : kPlaces) {
        // In a 400 by 800 area the first glow is centred at (20, 60), from 200 * 0.1 and 400 *
        // 0.15, with radius 0.95 * 400 = 380.
        glows.push_back(Glow{
            QPointF(size.width() / 2.0 * (1.0 + place.x), size.height() / 2.0 * (1.0 + place.y)),
            place.radius * shorter});
    }
    return glows;
}

void GlassGlowItem::paint(QPainter* painter) {
    const QRectF area(0, 0, width(), height());
    QColor background = m_style.background();
    background.setAlphaF(1.0F);
    painter->fillRect(area, background);
    const auto places = glowGeometry(area.size());
    const auto glows = m_style.glows();
    // The style's list can be shorter or longer than the table; surplus entries on either side are
    // ignored.
    const auto count = std::min<std::size_t>(places.size(), static_cast<std::size_t>(glows.size()));
    for (std::size_t i = 0; i < count; ++i) {
        if (places[i].radius <= 0) {
            continue;
        }
        QColor inner = glows[static_cast<qsizetype>(i)];
        QColor outer = inner;
        // Fading to the same colour at zero alpha, rather than to transparent black, keeps the rim
        // from darkening.
        outer.setAlphaF(0.0F);
        QRadialGradient gradient(places[i].centre, places[i].radius);
        gradient.setColorAt(0.0, inner);
        gradient.setColorAt(1.0, outer);
        painter->fillRect(area, gradient);
    }
}

void GlassGlowItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        // Rounded up and at least one pixel each way: 1001 by 50 gives 251 by 13. Qt scales the
        // painter to the texture, so paint() still works in item coordinates.
        const QSize texture(
            std::max(1, static_cast<int>(std::ceil(newGeometry.width() / kTextureDivisor))),
            std::max(1, static_cast<int>(std::ceil(newGeometry.height() / kTextureDivisor))));
        setTextureSize(texture);
        update();
    }
}
