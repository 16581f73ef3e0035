#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>

namespace engine {
class BinaryMessenger;
class EngineView;
} // namespace engine

// The application's entry: brings the application up in its fixed order and shows the root item
// in the host's view. Completes once the application object runs. Throws when the media playback
// library cannot start; the host then reports the failure and exits instead of running hidden.
// The messenger and the view must outlive the application. UI thread.
QCoro::Task<void> appMain(QStringList args, engine::BinaryMessenger& messenger,
                          engine::EngineView& view);
