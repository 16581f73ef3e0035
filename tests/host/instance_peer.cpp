// A desktop host with a stand-in application, started by the single-instance and start-up
// tests: it prints its launch arguments and every "openFiles" it receives, one JSON line each,
// on standard output. VEXALUNE_PEER_MODE makes it fail the ways an application can:
// "throw-before-root", "no-root" and "broken-root" end before the window shows, and
// "throw-in-event" throws from an event handler once the window is up. The stand-in reports
// as the application does, a line per report: "fatal [...]" for an uncaught error and
// "framework [...]" for a framework error.
#include "app/async/detach.h"
#include "app/platform/framework_errors.h"
#include "engine/desktop_channel_names.h"
#include "engine/method_channel.h"
#include "host/host_program.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace {

void printLine(const char* tag, const QStringList& list) {
    const QByteArray json =
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
    std::printf("%s %s\n", tag, json.constData());
    std::fflush(stdout);
}

void installReporters() {
    async::setUncaughtErrorReporter([](std::exception_ptr error, const QString& context) {
        printLine("fatal", {context, async::describeException(error)});
    });
    FrameworkErrors::install([](const FrameworkErrorDetails& details) {
        printLine("framework", {async::describeException(details.exception), details.stack});
    });
}

QCoro::Task<void> peerEntry(QStringList arguments, engine::BinaryMessenger& messenger,
                            engine::EngineView& view) {
    installReporters();
    const QByteArray mode = qgetenv("VEXALUNE_PEER_MODE");
    if (mode == "throw-before-root") {
        throw std::runtime_error("the media library did not start");
    }
    if (mode == "no-root") {
        co_return;
    }
    if (mode == "broken-root") {
        view.setRootSource(QUrl(QStringLiteral("qrc:/host_tests/Broken.qml")));
        co_return;
    }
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
    if (mode == "throw-in-event") {
        QTimer::singleShot(0, [] { throw std::runtime_error("a handler failed"); });
        QTimer::singleShot(50, [] { printLine("alive", {}); });
    }
    co_return;
}

} // namespace

int main(int argc, char** argv) {
    return HostProgram::run(argc, argv, peerEntry);
}
