/*
 * Holds one user's share of a pooled blurred copy and keeps track of where this item lies in it.
 * Property changes, entering or leaving a window and the end of QML construction all lead to
 * reacquire(), which swaps the old hold for a new one when the source or strength differs.
 * Separately, the window's afterAnimating signal runs updateRect(), which emits a change only when
 * the rectangle differs.
 */
#include "app/look/glass_blur_sampler.h"

#include "app/look/glass_blur_pool.h"
#include "app/look/glass_effects.h"

#include <QQuickWindow>

GlassBlurSampler::GlassBlurSampler(QQuickItem* parent) : QQuickItem(parent) {}

GlassBlurSampler::~GlassBlurSampler() {
    QObject::disconnect(m_frame);
    // release() must get the same arguments as acquire(), so the pair in use is stored apart from
    // the properties, which may already have changed.
    if (m_texture && m_acquiredSource) {
        GlassBlurPool::instance().release(m_acquiredSource, m_acquiredSigma);
    }
}

void GlassBlurSampler::setSource(QQuickItem* source) {
    if (source == m_source) {
        return;
    }
    m_source = source;
    Q_EMIT sourceChanged();
    reacquire();
}

void GlassBlurSampler::setSigma(qreal sigma) {
    if (qFuzzyCompare(sigma, m_sigma)) {
        return;
    }
    m_sigma = sigma;
    Q_EMIT sigmaChanged();
    reacquire();
}

// For example, an item covering (100, 50, 200, 100) of a 400 by 200 source gives (0.25, 0.25, 0.5,
// 0.5). An empty source gives a null rectangle instead of a division by zero.
QRectF GlassBlurSampler::normalisedRect(const QRectF& inSource, const QSizeF& sourceSize) {
    if (sourceSize.width() <= 0 || sourceSize.height() <= 0) {
        return QRectF();
    }
    return QRectF(inSource.x() / sourceSize.width(), inSource.y() / sourceSize.height(),
                  inSource.width() / sourceSize.width(), inSource.height() / sourceSize.height());
}

void GlassBlurSampler::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        QObject::disconnect(m_frame);
        if (value.window) {
            // Every frame, before the scene graph syncs: ancestors may have moved.
            m_frame = QObject::connect(value.window, &QQuickWindow::afterAnimating, this,
                                       &GlassBlurSampler::updateRect);
        }
        reacquire();
    }
}

void GlassBlurSampler::componentComplete() {
    QQuickItem::componentComplete();
    reacquire();
}

void GlassBlurSampler::reacquire() {
    // Setters also run while QML assigns the initial properties; waiting for completion avoids
    // taking a copy for half-set values.
    if (!isComponentComplete()) {
        return;
    }
    QQuickItem* wanted =
        GlassEffects::instance().blur() && m_source && window() ? m_source.data() : nullptr;
    // The test needs a live texture, so an acquire that returned null is tried again on the next
    // call.
    if (wanted == m_acquiredSource && m_texture && qFuzzyCompare(m_acquiredSigma, m_sigma)) {
        return;
    }
    releaseTexture();
    if (wanted) {
        m_texture = GlassBlurPool::instance().acquire(wanted, m_sigma);
        if (m_texture) {
            m_acquiredSource = wanted;
            m_acquiredSigma = m_sigma;
        }
    }
    Q_EMIT textureChanged();
    updateRect();
}

void GlassBlurSampler::releaseTexture() {
    if (m_texture && m_acquiredSource) {
        GlassBlurPool::instance().release(m_acquiredSource, m_acquiredSigma);
    }
    m_texture = nullptr;
    m_acquiredSource = nullptr;
}

void GlassBlurSampler::updateRect() {
    if (!m_source || !m_texture) {
        return;
    }
    const QRectF mapped = mapRectToItem(m_source, QRectF(0, 0, width(), height()));
    const QRectF rect = normalisedRect(mapped, m_source->size());
    if (rect != m_sourceRect) {
        m_sourceRect = rect;
        Q_EMIT sourceRectChanged();
    }
}
