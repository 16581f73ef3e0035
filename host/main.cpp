// Process entry of the desktop program: everything else is in the host and app libraries.
#include "app/app_main.h"
#include "engine/binary_messenger.h"
#include "engine/engine_view.h"
#include "host/host_program.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

// The application's entry takes the messenger once its side of the channel exists; until then
// it takes the arguments and the view only.
template <typename Messenger>
QCoro::Task<void> callEntry(QStringList arguments, Messenger& messenger, engine::EngineView& view) {
    if constexpr (requires { appMain(std::move(arguments), messenger, view); }) {
        return appMain(std::move(arguments), messenger, view);
    } else {
        return appMain(std::move(arguments), view);
    }
}

QCoro::Task<void> startApplication(QStringList arguments, engine::BinaryMessenger& messenger,
                                   engine::EngineView& view) {
    // The application's QML module is compiled into the program.
    view.qmlEngine()->addImportPath(QStringLiteral("qrc:/"));
    return callEntry(std::move(arguments), messenger, view);
}

} // namespace

int main(int argc, char** argv) {
    return HostProgram::run(argc, argv, startApplication);
}
