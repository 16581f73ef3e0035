#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Whether glass panels, dialogs and sheets really blur what lies behind them, and whether shader
// image filters (the navigation bar's lens) can run. Chosen once, at the first use, from the
// scene graph's graphics API: the software renderer has no shader effects, so it always gets the
// plain translucent fill, and so does OpenGL drawn by a software rasteriser (Mesa's llvmpipe
// and the like), where the blur passes cost more than a frame. VEXALUNE_GLASS=flat or =blur
// overrides the choice where shaders run. Lives on the UI thread.
class GlassEffects : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool blur READ blur CONSTANT FINAL)
    Q_PROPERTY(bool shaders READ shaders CONSTANT FINAL)
    // The shared backdrop (GlassBackground's glows), which panels blur unless told otherwise.
    Q_PROPERTY(QQuickItem* backdrop READ backdrop NOTIFY backdropChanged FINAL)

public:
    static GlassEffects& instance();
    static GlassEffects* create(QQmlEngine*, QJSEngine*);

    // Whether an API can run our shader effects at all.
    static bool supportsShaders(QSGRendererInterface::GraphicsApi api);
    // The blur choice for an API, the override's value (empty when unset) and whether the
    // OpenGL renderer is a software rasteriser.
    static bool chooseBlur(QSGRendererInterface::GraphicsApi api, const QByteArray& override,
                           bool softwareRasteriser = false);
    // Whether an OpenGL renderer name (GL_RENDERER) is that of a software rasteriser.
    static bool isSoftwareRasteriser(const QByteArray& rendererName);

    bool blur() const { return m_blur; }
    bool shaders() const { return m_shaders; }
    QQuickItem* backdrop() const { return m_backdrop; }
    void setBackdrop(QQuickItem* backdrop);

Q_SIGNALS:
    void backdropChanged();

private:
    GlassEffects();

    bool m_shaders = false;
    bool m_blur = false;
    QPointer<QQuickItem> m_backdrop;
};
