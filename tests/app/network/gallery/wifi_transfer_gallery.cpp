// The Wi-Fi transfer screen in a window, saved as pictures for the README (not a test):
//   wifi_transfer_gallery <folder>
// It runs the screen's server on loopback, sends it a song and a video with curl, and saves
// wifi-transfer.png with the address and both files listed; then, with no LAN address,
// wifi-transfer-offline.png; then wifi-transfer-stopped.png after 30 wrong addresses.
#include "app/async/detach.h"
#include "app/network/wifi_transfer_screen_state.h"
#include "app/platform/wake_lock.h"
#include "app/shell/navigator.h"
#include "tests/support/gallery_window.h"

#include <qcoro/qcoroprocess.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using namespace std::chrono_literals;
using testing_support::GalleryWindow;
using testing_support::pause;

// The address the next server is started on; none: not connected.
std::optional<QString> lanAddress = QStringLiteral("127.0.0.1");
// Set by the timer in main() and null while no page state is found, so shoot() checks it before
// use.
WifiTransferScreenState* shown = nullptr;

// Uploads the file with curl. The wait is awaited and not blocking, because the window, the finder
// timer and the page being filled live in this same process. The arguments are taken by value, as
// the coroutine still needs its own copies when it resumes.
QCoro::Task<void> send(QString url, QString file) {
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-T"), file, url});
    co_await qCoro(curl).waitForFinished(20s);
}

// Makes a file of the given size filled with one letter. The path comes back even when the file
// could not be written.
QString sample(const QTemporaryDir& dir, const QString& name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray(size, 'v'));
    }
    return path;
}

// Opens the screen three times, once for each picture: with uploads, without an address, and after
// the wrong guesses. Going back to the root in between makes a new page, and with it a new server,
// each time.
QCoro::Task<void> shoot(GalleryWindow& gallery, const QTemporaryDir* sources) {
    async::detach(Navigator::instance().push(QStringLiteral("WifiTransferScreen")));
    co_await pause(900ms);
    if (shown) {
        // The text is joined on directly, so the address has to end in a slash. The name in the
        // query is the one the screen shows: "Evening%20walk.mp4" is sent from the local file
        // walk.mp4.
        const QString page = shown->address();
        co_await send(page + QStringLiteral("upload?name=Evening%20walk.mp4"),
                      sample(*sources, QStringLiteral("walk.mp4"), 48 * 1024 * 1024 + 321));
        co_await send(page + QStringLiteral("upload?name=Blue%20Hour%20-%20Theme.mp3"),
                      sample(*sources, QStringLiteral("theme.mp3"), 7 * 1024 * 1024 + 77));
    }
    co_await pause(700ms);
    gallery.save("wifi-transfer.png");
    Navigator::instance().popToRoot();
    co_await pause(600ms);

    // The server's address function reads this variable when it is asked, so the next page finds
    // no address.
    lanAddress.reset();
    async::detach(Navigator::instance().push(QStringLiteral("WifiTransferScreen")));
    co_await pause(900ms);
    gallery.save("wifi-transfer-offline.png");
    Navigator::instance().popToRoot();
    co_await pause(600ms);

    // Something on the network guessing addresses until the server stops itself.
    lanAddress = QStringLiteral("127.0.0.1");
    // Forgets the popped page's state; the timer fills in the new page's during the pause below.
    shown = nullptr;
    async::detach(Navigator::instance().push(QStringLiteral("WifiTransferScreen")));
    co_await pause(900ms);
    if (shown) {
        const QString address = shown->address();
        const QString root = address.left(address.indexOf(QLatin1Char('/'), 7));
        // Asks for /guess0 to /guess29 one after another, each with a curl of its own and thus on
        // a new connection.
        for (int i = 0; i < 30; ++i) {
            QProcess curl;
            curl.start(QStringLiteral("curl"),
                       {QStringLiteral("-s"), root + QStringLiteral("/guess%1").arg(i)});
            co_await qCoro(curl).waitForFinished(10s);
        }
    }
    co_await pause(700ms);
    gallery.save("wifi-transfer-stopped.png");
    QGuiApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: wifi_transfer_gallery <folder>\n");
        return 2;
    }
    QTemporaryDir store;
    QTemporaryDir sources;

    WifiTransferScreenEnvironment environment;
    environment.supported = []() -> QCoro::Task<bool> { co_return true; };
    environment.storageRoot = []() -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    // Nothing is done with a received file beyond storing it.
    environment.scanFile = [](const QString&) {};
    environment.makeServer = [&store](WifiTransferServer::DirectoryFor,
                                      std::function<void(const QString&)> onReceived,
                                      std::function<void()> onStopped) {
        // The directory function handed in is dropped for one that names the temporary store
        // whatever it is asked, so the uploads disappear when the program ends.
        auto server = std::make_unique<WifiTransferServer>(
            [root = store.path()](const QString&) { return root; }, std::move(onReceived),
            std::move(onStopped));
        server->setLanAddressForTesting([] { return lanAddress; });
        return server;
    };
    // No screen saver to ask: a lock on no bus (the session bus might be started on demand).
    WakeLock wakeLock{QDBusConnection(QStringLiteral("none"))};
    // Only a pointer is stored. The lock is declared before the gallery window, so it outlives the
    // page that uses it.
    environment.wakeLock = &wakeLock;
    // Set before the first page is pushed, since its state takes the environment from here.
    WifiTransferScreenState::setEnvironmentForTesting(std::move(environment));

    GalleryWindow gallery(args.at(1), QSize(720, 640));
    if (!gallery.show("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                      "Item {\n"
                      "  Item { id: scene; anchors.fill: parent\n"
                      "    StackView { id: stack; anchors.fill: parent\n"
                      "      initialItem: Rectangle { color: AppTheme.background } }\n"
                      "    NavigatorHost { stack: stack } }\n"
                      "  GlassPopupHost { anchors.fill: parent; scene: scene }\n"
                      "  SnackbarHost { anchors.fill: parent }\n"
                      "}")) {
        return 1;
    }
    // The page's state, found once it is made.
    QTimer finder;
    // Looks among the root's children first and then through the items of the window for one with
    // a screenState property, because the state need not be a child of the root. Each tick starts
    // afresh, so shown goes back to null once the page is gone.
    QObject::connect(&finder, &QTimer::timeout, &app, [&] {
        shown = gallery.root()->findChild<WifiTransferScreenState*>();
        if (!shown) {
            for (QQuickItem* item : gallery.window()->contentItem()->findChildren<QQuickItem*>()) {
                if (QVariant state = item->property("screenState"); state.isValid()) {
                    shown = state.value<WifiTransferScreenState*>();
                }
            }
        }
    });
    // Every 100 ms, so several looks fit into the 900 ms that shoot() waits after a push.
    finder.start(100);
    async::detach(shoot(gallery, &sources));
    return app.exec();
}
