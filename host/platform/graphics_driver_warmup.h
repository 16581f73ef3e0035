#pragma once

#include <QByteArray>

class QThreadPool;

// The window's OpenGL driver (on a software renderer, a large library and its compiler) loads
// and sets itself up the first time anything asks GLX about the display, and the first context
// made then waits for it. On X11 this loads it on a worker while the window and the QML are
// built, and reads the renderer's name there for whoever asks (opengl_renderer_name).
namespace graphics_driver_warmup {

// After the application object, before the window: starts the load on a task of `pool`.
void start(QThreadPool& pool);

// GL_RENDERER of a context made on a 1x1 pixel buffer of the application's X display (its
// default screen), from any thread; empty when none can be made or the display is not X11.
QByteArray readRendererName();

} // namespace graphics_driver_warmup
