// The Wi-Fi transfer screen's state over the real upload server on loopback, for the browser
// test (wifi_transfer_browser_test.py), which drives headless Chromium against it:
//   wifi_transfer_browser_host <folder>
// Prints "url <page URL>" once running, then "received <JSON rows>" (newest first, as the screen
// lists them) after every change; files are stored in the folder. Ends when stdin closes.

#include "app/async/detach.h"
#include "app/network/wifi_transfer_screen_state.h"
#include "app/platform/wake_lock.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: wifi_transfer_browser_host <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);

    WifiTransferScreenEnvironment environment;
    environment.supported = []() -> QCoro::Task<bool> { co_return true; };
    environment.storageRoot = []() -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    environment.scanFile = [](const QString&) {};
    environment.makeServer = [folder](WifiTransferServer::DirectoryFor,
                                      std::function<void(const QString&)> onReceived,
                                      std::function<void()> onStopped) {
        auto server =
            std::make_unique<WifiTransferServer>([folder](const QString&) { return folder; },
                                                 std::move(onReceived), std::move(onStopped));
        server->setLanAddressForTesting([] { return QStringLiteral("127.0.0.1"); });
        return server;
    };
    // No screen saver to ask: a lock on no bus (the session bus might be started on demand).
    WakeLock wakeLock{QDBusConnection(QStringLiteral("none"))};
    environment.wakeLock = &wakeLock;
    WifiTransferScreenState::setEnvironmentForTesting(std::move(environment));

    WifiTransferScreenState state;
    bool announced = false;
    const auto report = [&] {
        if (!announced && state.view() == QStringLiteral("running")) {
            announced = true;
            std::printf("url %s\n", qPrintable(state.address()));
        }
        if (!state.received().isEmpty()) {
            const QJsonArray rows = QJsonArray::fromVariantList(state.received());
            std::printf("received %s\n",
                        QJsonDocument(rows).toJson(QJsonDocument::Compact).constData());
        }
        if (!state.busy() && state.view() != QStringLiteral("running")) {
            std::printf("view %s\n", qPrintable(state.view()));
        }
        std::fflush(stdout);
    };
    QObject::connect(&state, &WifiTransferScreenState::changed, &app, report);
    report(); // the start may have been shown already

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            QGuiApplication::quit();
        }
    });
    return app.exec();
}
