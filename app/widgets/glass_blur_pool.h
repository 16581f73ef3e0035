#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <vector>

// Keeps one blurred, downscaled copy of each layer that glass surfaces blur, per blur strength,
// so that every panel over the same layer samples the same texture instead of blurring its own.
// A copy is made when its first user asks for it and dropped with its last user or its layer.
// The copies live as hidden items under the window's content item, outside the layer they copy.
// UI thread.
class GlassBlurPool : public QObject {
    Q_OBJECT

public:
    static GlassBlurPool& instance();

    // The texture item (a texture provider) of the blurred copy of source at sigma, or null when
    // source is not in a window yet or the copy cannot be made. Each non-null result needs one
    // release() with the same arguments.
    QQuickItem* acquire(QQuickItem* source, qreal sigma);
    void release(QQuickItem* source, qreal sigma);

    // Number of live copies (tests).
    int copies() const;

private:
    struct Copy {
        QPointer<QQuickItem> source;
        int sigmaKey;
        QPointer<QQuickItem> layer;
        QPointer<QQuickItem> output;
        int users;
        QMetaObject::Connection watch;
    };

    GlassBlurPool() = default;
    static int keyOf(qreal sigma);
    QQuickItem* create(QQuickItem* source, qreal sigma, QQuickItem** output);
    void drop(std::size_t index);

    std::vector<Copy> m_copies;
};
