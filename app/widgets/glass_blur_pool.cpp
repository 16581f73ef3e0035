/*
 * Shares blurred copies through a list of counted entries, matched by source item and rounded
 * strength. acquire either raises the count of a matching entry or has create build a QML layer
 * and adds an entry with one user. Entries leave through drop, which is reached from the last
 * release or from the source's destruction, whichever comes first.
 */
#include "app/widgets/glass_blur_pool.h"

#include "app/widgets/widgets_log.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cmath>

namespace {
const QString kLayerFile = QStringLiteral("qrc:/Vexalune/widgets/GlassBlurLayer.qml");
} // namespace

GlassBlurPool& GlassBlurPool::instance() {
    static GlassBlurPool pool;
    return pool;
}

// A sigma of 10.1 gives 40.4 and so key 40, the same as 10.0; the later user then gets the copy
// blurred with the earlier user's sigma.
int GlassBlurPool::keyOf(qreal sigma) {
    // Strengths closer than a quarter pixel look the same once downscaled.
    return static_cast<int>(std::lround(sigma * 4.0));
}

QQuickItem* GlassBlurPool::acquire(QQuickItem* source, qreal sigma) {
    if (!source || !source->window()) {
        return nullptr;
    }
    const int key = keyOf(sigma);
    for (Copy& copy : m_copies) {
        if (copy.source == source && copy.sigmaKey == key && copy.output) {
            ++copy.users;
            return copy.output;
        }
    }
    QQuickItem* output = nullptr;
    QQuickItem* layer = create(source, sigma, &output);
    if (!layer || !output) {
        // The layer may exist without an output item, so it is deleted here; deleting null does
        // nothing.
        delete layer;
        return nullptr;
    }
    // A layer that goes away takes its copy along; its users see a null texture.
    auto watch = QObject::connect(source, &QObject::destroyed, this, [this, layer] {
        // The entry is searched for by layer because indexes shift when others are erased, and the
        // entry's source pointer already reads null when destroyed is emitted.
        for (std::size_t i = 0; i < m_copies.size(); ++i) {
            if (m_copies[i].layer == layer) {
                drop(i);
                return;
            }
        }
    });
    m_copies.push_back(Copy{source, key, layer, output, 1, watch});
    return output;
}

void GlassBlurPool::release(QQuickItem* source, qreal sigma) {
    const int key = keyOf(sigma);
    for (std::size_t i = 0; i < m_copies.size(); ++i) {
        Copy& copy = m_copies[i];
        if (copy.source == source && copy.sigmaKey == key) {
            // With two users the first release leaves 1 and keeps the copy; the second reaches 0
            // and drops it.
            if (--copy.users <= 0) {
                drop(i);
            }
            // drop has erased the element that copy refers to, so the loop must not go on.
            return;
        }
    }
}

int GlassBlurPool::copies() const {
    return static_cast<int>(m_copies.size());
}

QQuickItem* GlassBlurPool::create(QQuickItem* source, qreal sigma, QQuickItem** output) {
    QQmlEngine* engine = qmlEngine(source);
    if (!engine) {
        return nullptr;
    }
    QQmlComponent component(engine, QUrl(kLayerFile), QQmlComponent::PreferSynchronous);
    if (!component.isReady()) {
        qCWarning(lcWidgets) << "glass blur layer not loaded:" << component.errorString();
        return nullptr;
    }
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("source"), QVariant::fromValue(source)}, {QStringLiteral("sigma"), sigma}},
        engine->rootContext());
    auto* layer = qobject_cast<QQuickItem*>(object);
    if (!layer) {
        qCWarning(lcWidgets) << "glass blur layer not made:" << component.errorString();
        delete object;
        return nullptr;
    }
    // Keeps the JavaScript garbage collector from deleting the layer, whose lifetime is decided by
    // drop.
    QQmlEngine::setObjectOwnership(layer, QQmlEngine::CppOwnership);
    // The window is not null here, because acquire checks it before calling create.
    layer->setParentItem(source->window()->contentItem());
    *output = layer->property("output").value<QQuickItem*>();
    return layer;
}

void GlassBlurPool::drop(std::size_t index) {
    // Copied out before the entry is erased; the guarded pointer reads null if the layer has
    // already been destroyed.
    QPointer<QQuickItem> layer = m_copies[index].layer;
    // Otherwise a long-lived source would gather one more handler each time its copy is made and
    // dropped.
    QObject::disconnect(m_copies[index].watch);
    m_copies.erase(m_copies.begin() + static_cast<std::ptrdiff_t>(index));
    if (layer) {
        // Deferred because drop can run inside the source's destroyed signal.
        layer->deleteLater();
    }
}
