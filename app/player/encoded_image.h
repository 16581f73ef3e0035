#pragma once

// Paints an encoded picture (JPEG, PNG... as bytes) scaled to fit inside the item whole, over a
// fill colour, with rounded corners: the seek-preview frame and the player's opening picture.
// Decodes each new picture once. UI thread (painting through QQuickPaintedItem's own
// synchronisation with the scene graph).

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class EncodedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    // False when the bytes do not decode (or are empty).
    Q_PROPERTY(bool decoded READ decoded NOTIFY bytesChanged)

public:
    explicit EncodedImage(QQuickItem* parent = nullptr);

    const QByteArray& bytes() const { return m_bytes; }
    void setBytes(const QByteArray& bytes);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color);
    bool decoded() const { return !m_image.isNull(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void bytesChanged();
    void radiusChanged();
    void fillColorChanged();

private:
    QByteArray m_bytes;
    QImage m_image;
    qreal m_radius = 0;
    QColor m_fill = Qt::transparent;
};
