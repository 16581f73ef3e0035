// A desktop host with a stand-in application, started by the single-instance tests: it prints
// its launch arguments and every "openFiles" it receives, one JSON line each, on standard
// output.
#include "engine/desktop_channel_names.h"
#include "engine/method_channel.h"
#include "host/host_program.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {

void printLine(const char* tag, const QStringList& list) {
    const QByteArray json =
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
    std::printf("%s %s\n", tag, json.constData());
    std::fflush(stdout);
}

QCoro::Task<void> peerEntry(QStringList arguments, engine::BinaryMessenger& messenger,
                            engine::EngineView& view) {
    engine::MethodChannel(messenger, engine::desktop_channel::kChannel)
        .setMethodCallHandler([](engine::MethodCall call, engine::MethodResult result) {
            if (call.method == engine::desktop_channel::kOpenFiles && call.arguments.asList()) {
                QStringList paths;
                for (const engine::EncodableValue& path : *call.arguments.asList()) {
                    paths.append(path.asString() ? *path.asString() : QStringLiteral("?"));
                }
                printLine("openFiles", paths);
            }
            result.success();
        });
    view.setRootSource(QUrl(QStringLiteral("qrc:/host_tests/Root.qml")));
    printLine("ready", arguments);
    co_return;
}

} // namespace

int main(int argc, char** argv) {
    return HostProgram::run(argc, argv, peerEntry);
}
