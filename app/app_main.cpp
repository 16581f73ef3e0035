#include "app/app_main.h"

#include "engine/engine_view.h"

QCoro::Task<void> appMain(QStringList args, engine::BinaryMessenger& messenger,
                          engine::EngineView& view) {
    Q_UNUSED(args);
    Q_UNUSED(messenger);
    view.setRootSource(QUrl(QStringLiteral("qrc:/Vexalune/Mirandel.qml")));
    co_return;
}
