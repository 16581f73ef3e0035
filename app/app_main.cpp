#include "app/app_main.h"

#include "engine/engine_view.h"

QCoro::Task<void> appMain(QStringList args, engine::EngineView& view) {
    Q_UNUSED(args);
    view.setRootSource(QUrl(QStringLiteral("qrc:/Vexalune/Mirandel.qml")));
    co_return;
}
