// The graphics driver's load beside the start-up, on the X server of the test run: the renderer
// name read on the worker is the one a Qt context of the windows' kind reports, Qt still renders
// on a thread of its own, and nothing of the switch that skips Qt's test context is left behind.
#include "app/platform/opengl_renderer_name.h"
#include "host/platform/graphics_driver_warmup.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// Mesa unloads its driver before LeakSanitizer looks, so the driver's small leak at exit for the
// worker's thread has no frame of a loaded library on the fast unwinder's short stack. The full
// unwinder reaches Mesa's GLX library, which the suppressions name; leak detection stays on for
// the code under test.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
#endif

namespace {

bool onX11() {
    return QGuiApplication::platformName() == u"xcb";
}

QByteArray rendererOfQtContext() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        return {};
    }
    QByteArray name(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
    context.doneCurrent();
    return name;
}

TEST(GraphicsDriverWarmup, TheWorkerReadsTheRendererAndQtStillRendersOnItsOwnThread) {
    if (!onX11()) {
        GTEST_SKIP() << "needs an X server";
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QThreadPool pool;
    graphics_driver_warmup::start(pool);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK"));
    pool.waitForDone();

    const QByteArray name = opengl_renderer_name::get();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(name, rendererOfQtContext());
    // The read itself, on a thread of its own as the worker makes it.
    std::future<QByteArray> offThread =
        std::async(std::launch::async, [] { return graphics_driver_warmup::readRendererName(); });
    EXPECT_EQ(offThread.get(), name);

    QQuickWindow window;
    window.resize(64, 64);
    std::atomic<bool> renderedOffTheUiThread = false;
    QObject::connect(
        &window, &QQuickWindow::beforeRendering, &window,
        [&] { renderedOffTheUiThread = QThread::currentThread() != qApp->thread(); },
        Qt::DirectConnection);
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.show();
    ASSERT_TRUE(swapped.wait(10000));
    EXPECT_TRUE(renderedOffTheUiThread);
}

TEST(GraphicsDriverWarmup, ASwitchTheUserSetIsLeftAsItIs) {
    if (!onX11()) {
        GTEST_SKIP() << "needs an X server";
    }
    qputenv("QT_OPENGL_NO_SANITY_CHECK", "1");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QThreadPool pool;
    graphics_driver_warmup::start(pool);
    pool.waitForDone();
    EXPECT_EQ(qgetenv("QT_OPENGL_NO_SANITY_CHECK"), QByteArray("1"));
}

TEST(OpenGlRendererName, AProvidedReadIsWaitedForAndMakesNoContextHere) {
    std::promise<QByteArray> read;
    opengl_renderer_name::provide(read.get_future().share());
    std::thread worker([&read] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        read.set_value("Test renderer (provided)");
    });
    EXPECT_EQ(opengl_renderer_name::get(), QByteArray("Test renderer (provided)"));
    worker.join();
}

} // namespace
