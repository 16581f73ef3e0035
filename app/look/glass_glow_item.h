#pragma once

#include "app/look/glass_style.h"

#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

// Paints the glass backdrop: the style's background lit by up to three radial glows. It repaints
// only when the style or its size changes, into its own texture (at a quarter of the resolution:
// the glows are smooth, so nothing is lost), so pages moving above it never repaint it.
// UI thread (painting happens on the render thread as Qt Quick arranges).
class GlassGlowItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GlassStyle style READ style WRITE setStyle NOTIFY styleChanged FINAL)
    // Whether this is the window's shared backdrop that panels blur by default.
    Q_PROPERTY(bool shared READ shared WRITE setShared NOTIFY sharedChanged FINAL)

public:
    struct Glow {
        QPointF centre;
        double radius;
    };

    explicit GlassGlowItem(QQuickItem* parent = nullptr);
    ~GlassGlowItem() override;
    bool shared() const { return m_shared; }
    void setShared(bool shared);

    const GlassStyle& style() const { return m_style; }
    void setStyle(const GlassStyle& style);

    // Centres and radii of the three glows in pixels of an area of the given size.
    static std::vector<Glow> glowGeometry(const QSizeF& size);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void styleChanged();
    void sharedChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    GlassStyle m_style;
    bool m_shared = true;
};
