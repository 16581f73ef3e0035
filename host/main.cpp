// Process entry of the desktop program: everything else is in the host and app libraries.
#include "app/app_main.h"
#include "app/platform/startup_trace.h"
#include "engine/binary_messenger.h"
#include "engine/engine_view.h"
#include "host/host_program.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

QCoro::Task<void> startApplication(QStringList arguments, engine::BinaryMessenger& messenger,
                                   engine::EngineView& view) {
    // The application's QML module is compiled into the program.
    view.qmlEngine()->addImportPath(QStringLiteral("qrc:/"));
    return appMain(std::move(arguments), messenger, view);
}

} // namespace

int main(int argc, char** argv) {
    startup_trace::mark("main");
    return HostProgram::run(argc, argv, startApplication);
}
