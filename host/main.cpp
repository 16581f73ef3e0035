// Process entry of the desktop program: everything else is in the host and app libraries.
#include "app/app_main.h"
#include "engine/engine_view.h"
#include "host/host_program.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

int main(int argc, char** argv) {
    return HostProgram::run(argc, argv,
                            [](QStringList arguments, engine::BinaryMessenger& messenger,
                               engine::EngineView& view) -> QCoro::Task<void> {
                                view.qmlEngine()->addImportPath(QStringLiteral("qrc:/"));
                                Q_UNUSED(messenger);
                                return appMain(std::move(arguments), view);
                            });
}
