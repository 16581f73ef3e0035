#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <vector>

// Keeps one blurred, downscaled copy of each layer that glass surfaces blur, so that every
// surface over the same layer samples the same texture instead of blurring its own. The copy
// blurs with the strongest strength its users ask for (their strengths differ by a few pixels,
// which an eighth-size copy does not show), is made when its first user asks for it and dropped
// with its last user or its layer. The copies live as hidden items under the window's content
// item, outside the layer they copy. UI thread.
class GlassBlurPool : public QObject {
    Q_OBJECT

public:
    static GlassBlurPool& instance();

    // The texture item (a texture provider) of the blurred copy of source, or null when source
    // is not in a window yet or the copy cannot be made. Each non-null result needs one
    // release() with the same arguments.
    QQuickItem* acquire(QQuickItem* source, qreal sigma);
    void release(QQuickItem* source, qreal sigma);

    // Number of live copies, and the strength of the copy of source (tests).
    int copies() const;
    qreal sigmaOf(QQuickItem* source) const;

private:
    struct Copy {
        QPointer<QQuickItem> source;
        QPointer<QQuickItem> layer;
        QPointer<QQuickItem> output;
        std::vector<qreal> sigmas; // one per user
        QMetaObject::Connection watch;
    };

    GlassBlurPool() = default;
    QQuickItem* create(QQuickItem* source, qreal sigma, QQuickItem** output);
    void drop(std::size_t index);
    static void applySigma(Copy& copy);

    std::vector<Copy> m_copies;
};
