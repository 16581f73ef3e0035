#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>

namespace engine {
class EngineView;
}

// The application's entry: brings the application up in its fixed order and shows the root
// item in the host's view. Completes once the application object runs.
QCoro::Task<void> appMain(QStringList args, engine::EngineView& view);
