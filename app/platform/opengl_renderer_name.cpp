/*
 * Answers with the renderer name from a read provided earlier, or else asks OpenGL through a
 * short-lived offscreen context. The provided future is shared between threads behind a mutex.
 */
#include "app/platform/opengl_renderer_name.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <mutex>
#include <optional>

namespace {

std::mutex providedMutex;
std::optional<std::shared_future<QByteArray>> provided;

// A context made here, the way the windows' contexts are made (on the GUI thread).
QByteArray readWithOwnContext() {
    QOffscreenSurface surface;
    surface.setFormat(QSurfaceFormat::defaultFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) {
        return {};
    }
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is still current, because the text belongs to the OpenGL
    // implementation.
    QByteArray result(name != nullptr ? name : "");
    context.doneCurrent();
    return result;
}

} // namespace

void opengl_renderer_name::provide(std::shared_future<QByteArray> name) {
    const std::lock_guard lock(providedMutex);
    provided = std::move(name);
}

QByteArray opengl_renderer_name::get() {
    std::optional<std::shared_future<QByteArray>> read;
    {
        // The lock covers only the copy of the future, so a get() waiting for the result holds up
        // neither provide() nor another get().
        const std::lock_guard lock(providedMutex);
        read = provided;
    }
    if (read && read->valid()) {
        return read->get();
    }
    return readWithOwnContext();
}
