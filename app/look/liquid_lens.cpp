/*
 * Checks on a worker thread that the lens shader file can be read, then publishes its URL. A load
 * goes from started to settled, and to ready as well if the check passed. The worker sees only its
 * own copy of the path; the members change in the watcher's handler, which drops a result whose
 * path is no longer current.
 */
#include "app/look/liquid_lens.h"

#include "app/look/glass_effects.h"
#include "app/look/look_log.h"

#include <QFile>
#include <QFutureWatcher>
#include <QJSEngine>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const QString kLensAsset = QStringLiteral(":/Vexalune/look/shaders/liquid_lens.frag.qsb");
} // namespace

LiquidLens::LiquidLens() {
    resetForTesting(kLensAsset);
}

LiquidLens& LiquidLens::instance() {
    // Never destroyed: it must outlive every view, and Qt's animation and event machinery is gone
    // by the time static objects are destroyed.
    static auto* lens = new LiquidLens;
    return *lens;
}

LiquidLens* LiquidLens::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void LiquidLens::load() {
    // Without shaders m_started stays false, so a later call can still load.
    if (m_started || !GlassEffects::instance().shaders()) {
        return;
    }
    m_started = true;
    const QString path = m_path;
    auto* watcher = new QFutureWatcher<bool>(this);
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        if (path != m_path) {
            return; // reset while loading
        }
        // Both flags are set before either signal, so a readyChanged handler already sees settled
        // as true.
        m_settled = true;
        if (!watcher->result()) {
            qCInfo(lcLook) << "lens shader" << path << "not loaded; the bubble blurs instead";
            Q_EMIT settledChanged();
            return;
        }
        m_ready = true;
        Q_EMIT readyChanged();
        Q_EMIT settledChanged();
    });
    // Set after connecting, so that finished cannot be missed.
    watcher->setFuture(QtConcurrent::run([path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.size() > 0 && !file.read(4).isEmpty();
    }));
}

void LiquidLens::resetForTesting(const QString& resourcePath) {
    const bool wasReady = m_ready;
    m_path = resourcePath;
    // QFile takes the path as ":/...", QML needs it as "qrc:/...".
    m_program = QUrl(QStringLiteral("qrc") + resourcePath);
    m_started = false;
    m_ready = false;
    m_settled = false;
    if (wasReady) {
        Q_EMIT readyChanged();
    }
}
