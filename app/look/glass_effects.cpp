/*
 * Decides once, in the constructor, whether blur and shader filters are used, and holds the
 * backdrop item that glass surfaces share. The choice goes from the scene graph backend to the
 * graphics API, then to the environment override and, for OpenGL only, the renderer's name. The
 * static helpers take all their input as arguments, so each step of the choice can be run without
 * a window.
 */
#include "app/look/glass_effects.h"

#include "app/look/look_log.h"

#include "app/platform/opengl_renderer_name.h"

#include <QJSEngine>
#include <QQuickWindow>

GlassEffects::GlassEffects() {
    // The software backend is chosen by name (QT_QUICK_BACKEND or setSceneGraphBackend), which
    // graphicsApi() does not report.
    const QString backend = QQuickWindow::sceneGraphBackend();
    const auto api = backend == QStringLiteral("software") ? QSGRendererInterface::Software
                     : backend == QStringLiteral("openvg") ? QSGRendererInterface::OpenVG
                                                           : QQuickWindow::graphicsApi();
    m_shaders = supportsShaders(api);
    const QByteArray override = qgetenv("VEXALUNE_GLASS");
    // Asked only where the answer matters: the first context loads the driver.
    const QByteArray wish = override.trimmed().toLower();
    // An empty name matches no software rasteriser, so the other APIs keep their blur without a
    // query.
    const QByteArray renderer =
        api == QSGRendererInterface::OpenGL && wish != "flat" && wish != "blur"
            ? opengl_renderer_name::get()
            : QByteArray();
    m_blur = chooseBlur(api, override, isSoftwareRasteriser(renderer));
    qCInfo(lcLook) << "glass blur" << (m_blur ? "on" : "off (translucent fill)") << "shader filters"
                   << (m_shaders ? "on" : "off")
                   << (renderer.isEmpty() ? "" : renderer.constData());
}

GlassEffects& GlassEffects::instance() {
    // Never destroyed: it must outlive every view, and Qt's animation and event machinery is gone
    // by the time static objects are destroyed.
    static auto* effects = new GlassEffects;
    return *effects;
}

GlassEffects* GlassEffects::create(QQmlEngine*, QJSEngine*) {
    // Without this the QML engine could take ownership of the object create() returns and delete
    // it, while C++ code still uses instance().
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

bool GlassEffects::supportsShaders(QSGRendererInterface::GraphicsApi api) {
    switch (api) {
    case QSGRendererInterface::OpenGL:
    case QSGRendererInterface::Vulkan:
    case QSGRendererInterface::Metal:
    case QSGRendererInterface::Direct3D11:
        return true;
    default:
        return false;
    }
}

bool GlassEffects::chooseBlur(QSGRendererInterface::GraphicsApi api, const QByteArray& override,
                              bool softwareRasteriser) {
    // Tested before the override, so "blur" cannot turn blur on where shaders do not run. An
    // override other than "flat" or "blur" counts as unset.
    if (!supportsShaders(api)) {
        return false;
    }
    const QByteArray wish = override.trimmed().toLower();
    if (wish == "flat") {
        return false;
    }
    if (wish == "blur") {
        return true;
    }
    return !softwareRasteriser;
}

bool GlassEffects::isSoftwareRasteriser(const QByteArray& rendererName) {
    const QByteArray name = rendererName.toLower();
    // Matched as lower-case substrings, because drivers add details around the name: "llvmpipe
    // (LLVM, 256 bits)" matches "llvmpipe".
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swrast"}) {
        if (name.contains(software)) {
            return true;
        }
    }
    return false;
}

void GlassEffects::setBackdrop(QQuickItem* backdrop) {
    if (backdrop == m_backdrop) {
        return;
    }
    // Drops the destroyed handler of the previous backdrop, whose later end must not be announced
    // as a change.
    if (m_backdrop) {
        QObject::disconnect(m_backdrop, nullptr, this, nullptr);
    }
    m_backdrop = backdrop;
    if (backdrop) {
        // Qt clears QPointers before it emits destroyed, so listeners that read backdrop() here
        // already get null.
        QObject::connect(backdrop, &QObject::destroyed, this, [this] { Q_EMIT backdropChanged(); });
    }
    Q_EMIT backdropChanged();
}
