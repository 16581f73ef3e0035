#include "host/platform/graphics_driver_warmup.h"

#include "app/platform/opengl_renderer_name.h"
#include "app/platform/startup_trace.h"
#include "host/platform/host_log.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QThreadPool>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <future>
#include <memory>

namespace {

constexpr char kSkipProbe[] = "QT_OPENGL_NO_SANITY_CHECK";

bool rendersWithOpenGlOnX11() {
    return QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL &&
           qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

// The application's Xlib display, or none off X11.
Display* x11Display() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->display() : nullptr;
}

} // namespace

void graphics_driver_warmup::start(QThreadPool& pool) {
    if (!rendersWithOpenGlOnX11() || x11Display() == nullptr) {
        return;
    }
    // Qt decides whether to render on a thread of its own by first making a test context on this
    // thread, which loads the driver while everything waits. The test only turns down Mesa
    // releases before 10 and the Chromium remote renderer; its own switch skips it (read once,
    // at this first ask). Asking here also loads Qt's OpenGL integration before the worker's
    // loads hold the dynamic loader.
    const bool skipSet =
        !qEnvironmentVariableIsSet(kSkipProbe) && !qEnvironmentVariableIsSet("QSG_RENDER_LOOP");
    if (skipSet) {
        qputenv(kSkipProbe, "1");
    }
    QOpenGLContext::supportsThreadedOpenGL();
    if (skipSet) {
        // Not handed on to the programs this one starts.
        qunsetenv(kSkipProbe);
    }
    // Xlib is thread-safe here: Qt's X11 plugin initialises Xlib's threads before it opens the
    // display.
    auto name = std::make_shared<std::promise<QByteArray>>();
    opengl_renderer_name::provide(name->get_future().share());
    pool.start([name] {
        const QByteArray renderer = readRendererName();
        startup_trace::mark("graphics driver ready");
        if (renderer.isEmpty()) {
            qCInfo(lcHost) << "no OpenGL context could be made on the display beside the start";
        }
        name->set_value(renderer);
    });
}

// Making the context loads the driver and sets the screen up, which Qt's window and render thread
// then find done.
QByteArray graphics_driver_warmup::readRendererName() {
    Display* display = x11Display();
    if (display == nullptr) {
        return {};
    }
    const int screen = DefaultScreen(display);
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (configs == nullptr || count == 0) {
        if (configs != nullptr) {
            XFree(configs);
        }
        return {};
    }
    const GLXFBConfig config = configs[0];
    XFree(configs);
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    const GLXPbuffer pbuffer = glXCreatePbuffer(display, config, pbufferAttributes);
    if (pbuffer == None) {
        return {};
    }
    QByteArray name;
    const GLXContext context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    if (context != nullptr) {
        if (glXMakeContextCurrent(display, pbuffer, pbuffer, context)) {
            const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            name = renderer != nullptr ? QByteArray(renderer) : QByteArray();
            glXMakeContextCurrent(display, None, None, nullptr);
        }
        glXDestroyContext(display, context);
    }
    glXDestroyPbuffer(display, pbuffer);
    return name;
}
