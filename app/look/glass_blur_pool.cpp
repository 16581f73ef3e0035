/*
 * Shares one blur layer among all users of the same source item. Each acquire records the blur
 * strength its user wants, and the layer runs at the largest one recorded; release withdraws a
 * strength, and the last one takes the layer down. The layer is a QML item created in the source's
 * engine and placed in its window, so a source must be in a window before it is acquired.
 * Destroying the source also drops its copy.
 */
#include "app/look/glass_blur_pool.h"

#include "app/look/look_log.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>

namespace {
const QString kLayerFile = QStringLiteral("qrc:/Vexalune/look/GlassBlurLayer.qml");
} // namespace

GlassBlurPool& GlassBlurPool::instance() {
    // Never destroyed: it must outlive every view, and Qt's animation and event machinery is gone
    // by the time static objects are destroyed.
    static auto* pool = new GlassBlurPool;
    return *pool;
}

// Returns null without recording anything when there is no source, window or engine, or when the
// layer cannot be made. Each successful call is to be matched by one release with the same sigma.
QQuickItem* GlassBlurPool::acquire(QQuickItem* source, qreal sigma) {
    if (!source || !source->window()) {
        return nullptr;
    }
    for (Copy& copy : m_copies) {
        if (copy.source == source && copy.output) {
            copy.sigmas.push_back(sigma);
            applySigma(copy);
            return copy.output;
        }
    }
    QQuickItem* output = nullptr;
    QQuickItem* layer = create(source, sigma, &output);
    if (!layer || !output) {
        delete layer;
        return nullptr;
    }
    // A layer that goes away takes its copy along; its users see a null texture.
    auto watch = QObject::connect(source, &QObject::destroyed, this, [this, layer] {
        // The copy is looked up by its layer when the signal fires, because earlier drops may have
        // shifted its index.
        for (std::size_t i = 0; i < m_copies.size(); ++i) {
            if (m_copies[i].layer == layer) {
                drop(i);
                return;
            }
        }
    });
    m_copies.push_back(Copy{source, layer, output, {sigma}, watch});
    return output;
}

void GlassBlurPool::release(QQuickItem* source, qreal sigma) {
    for (std::size_t i = 0; i < m_copies.size(); ++i) {
        Copy& copy = m_copies[i];
        if (copy.source != source) {
            continue;
        }
        const auto it = std::find(copy.sigmas.begin(), copy.sigmas.end(), sigma);
        if (it != copy.sigmas.end()) {
            copy.sigmas.erase(it);
        } else if (!copy.sigmas.empty()) {
            // An unknown sigma still gives up one entry, so the number of entries keeps matching
            // the number of users.
            copy.sigmas.pop_back();
        }
        if (copy.sigmas.empty()) {
            drop(i);
        } else {
            applySigma(copy);
        }
        // Has to leave the loop here: after a drop, the reference and the index no longer belong
        // to this entry.
        return;
    }
}

int GlassBlurPool::copies() const {
    return static_cast<int>(m_copies.size());
}

qreal GlassBlurPool::sigmaOf(QQuickItem* source) const {
    for (const Copy& copy : m_copies) {
        if (copy.source == source && copy.layer) {
            return copy.layer->property("sigma").toReal();
        }
    }
    return 0;
}

void GlassBlurPool::applySigma(Copy& copy) {
    if (copy.layer && !copy.sigmas.empty()) {
        // With users at 8 and 20 the layer blurs at 20, and falls back to 8 once the second one
        // releases.
        copy.layer->setProperty("sigma", *std::max_element(copy.sigmas.begin(), copy.sigmas.end()));
    }
}

QQuickItem* GlassBlurPool::create(QQuickItem* source, qreal sigma, QQuickItem** output) {
    QQmlEngine* engine = qmlEngine(source);
    if (!engine) {
        return nullptr;
    }
    QQmlComponent component(engine, QUrl(kLayerFile), QQmlComponent::PreferSynchronous);
    if (!component.isReady()) {
        qCWarning(lcLook) << "glass blur layer not loaded:" << component.errorString();
        return nullptr;
    }
    // The source is handed over as an initial property, so it is set before the item's creation
    // completes.
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("source"), QVariant::fromValue(source)}, {QStringLiteral("sigma"), sigma}},
        engine->rootContext());
    auto* layer = qobject_cast<QQuickItem*>(object);
    if (!layer) {
        qCWarning(lcLook) << "glass blur layer not made:" << component.errorString();
        delete object;
        return nullptr;
    }
    // Keeps the QML garbage collector from deleting the layer; its end is decided in drop.
    QQmlEngine::setObjectOwnership(layer, QQmlEngine::CppOwnership);
    layer->setParentItem(source->window()->contentItem());
    *output = layer->property("output").value<QQuickItem*>();
    return layer;
}

void GlassBlurPool::drop(std::size_t index) {
    // Taken before the erase, which destroys the entry holding it.
    QPointer<QQuickItem> layer = m_copies[index].layer;
    QObject::disconnect(m_copies[index].watch);
    m_copies.erase(m_copies.begin() + static_cast<std::ptrdiff_t>(index));
    if (layer) {
        // Deferred, since a drop can run inside the source's destroyed signal.
        layer->deleteLater();
    }
}
