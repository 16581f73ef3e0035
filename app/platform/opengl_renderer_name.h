#pragma once

#include <QByteArray>

#include <future>

// The OpenGL renderer's name (GL_RENDERER) of this process's display, which decides whether a
// software rasteriser draws the windows. Reading it needs a context, and making the first one
// loads the driver: the host reads it on a worker beside the start-up and provides the answer
// here; without one, the first ask makes a context of its own on the calling thread.
namespace opengl_renderer_name {

// The answer of a read already started. Call before anything asks (once, at start-up).
void provide(std::shared_future<QByteArray> name);

// The name, empty when no context can be made. Waits for a provided read.
QByteArray get();

} // namespace opengl_renderer_name
