/*
 * Decodes the picture when its bytes change and keeps the QImage, so that a repaint only scales
 * and draws it. Each setter ignores an equal value, and otherwise asks for a repaint before it
 * emits its signal.
 */
#include "app/player/encoded_image.h"

#include <QPainter>
#include <QPainterPath>

EncodedImage::EncodedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void EncodedImage::setBytes(const QByteArray& bytes) {
    if (m_bytes == bytes) {
        return;
    }
    m_bytes = bytes;
    // Bytes that do not decode give a null image, which decoded() reports and paint() skips,
    // leaving only the fill.
    m_image = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    update();
    Q_EMIT bytesChanged();
}

void EncodedImage::setRadius(qreal radius) {
    if (qFuzzyCompare(m_radius, radius)) {
        return;
    }
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

void EncodedImage::setFillColor(const QColor& color) {
    if (m_fill == color) {
        return;
    }
    m_fill = color;
    update();
    Q_EMIT fillColorChanged();
}

void EncodedImage::paint(QPainter* painter) {
    const QRectF box = boundingRect();
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_fill.alpha() > 0) {
        painter->fillPath(clip, m_fill);
    }
    if (m_image.isNull()) {
        return;
    }
    // The clip rounds the picture's corners only where it reaches the corners of the box.
    painter->setClipPath(clip);
    // A 1600x900 picture in a 400x400 box becomes 400x225, with its top at 200 - 112.5 = 87.5.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - fitted.width() / 2,
                        box.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
    painter->drawImage(target, m_image);
}
