#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// Gives one glass surface what it needs to show the blurred layer beneath it: the shared blurred
// copy of `source` at `sigma` (from GlassBlurPool) and the rectangle this item covers in it, in
// texture coordinates. The rectangle is checked every frame, so scrolling ancestors move the
// frost with them. Holds nothing when blur is off (GlassEffects) or source is none.
// `source` must not contain this item. UI thread.
class GlassBlurSampler : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(qreal sigma READ sigma WRITE setSigma NOTIFY sigmaChanged FINAL)
    Q_PROPERTY(QQuickItem* texture READ texture NOTIFY textureChanged FINAL)
    Q_PROPERTY(QRectF sourceRect READ sourceRect NOTIFY sourceRectChanged FINAL)

public:
    explicit GlassBlurSampler(QQuickItem* parent = nullptr);
    ~GlassBlurSampler() override;

    QQuickItem* source() const { return m_source; }
    void setSource(QQuickItem* source);
    qreal sigma() const { return m_sigma; }
    void setSigma(qreal sigma);
    QQuickItem* texture() const { return m_texture; }
    QRectF sourceRect() const { return m_sourceRect; }

    // This item's rectangle within source's, as fractions of source's size.
    static QRectF normalisedRect(const QRectF& inSource, const QSizeF& sourceSize);

Q_SIGNALS:
    void sourceChanged();
    void sigmaChanged();
    void textureChanged();
    void sourceRectChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;

private:
    void reacquire();
    void releaseTexture();
    void updateRect();

    QPointer<QQuickItem> m_source;
    QPointer<QQuickItem> m_acquiredSource;
    qreal m_acquiredSigma = 0;
    qreal m_sigma = 18;
    QPointer<QQuickItem> m_texture;
    QRectF m_sourceRect;
    QMetaObject::Connection m_frame;
};
