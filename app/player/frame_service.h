#pragma once

// Seek-preview frames over "vexalune/frames", answered on the desktop by the host (an FFmpeg
// frame grabber on a worker of its own, local files only). Static; UI thread. It talks over the
// application's messenger (the one start-up gives DesktopMedia) unless given another; without
// any, every frame is none without a call.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace engine {
class BinaryMessenger;
}

class FrameService {
public:
    FrameService() = delete;

    // The width every frame is asked for.
    static constexpr int kFrameWidth = 320;

    // The messenger to use instead of the application's (tests); it must outlive its use here.
    // nullptr goes back to the application's.
    static void useMessenger(engine::BinaryMessenger* messenger);

    // The encoded picture at the position of the file, or none on any failure (no native side,
    // an error answer, an answer that is not bytes).
    static QCoro::Task<std::optional<QByteArray>> frameAt(QString path,
                                                          std::chrono::milliseconds position);
    // Tells the platform previews are no longer needed; failures are ignored.
    static QCoro::Task<void> release();
};
