// The program itself with its home screen put into a given state, for screenshots (not a test):
//   home_gallery [--tab N] [--section N] [--select N] [--menu] [--delete] [--add] [--details]
//                [--sort] [--list]
// It runs like vexalune (use a throwaway HOME: the library and the preferences are the user's),
// adds the first three videos to the favourites and two playlists once the library has loaded,
// then shows the tab, selects the first N videos of the Videos tab, opens the selection's "More"
// menu, asks to delete the selection or to add it to a playlist, shows its details, or opens the
// sort sheet.
#include "app/app_main.h"
#include "app/async/detach.h"
#include "app/library/home/library_screen_state.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"

#include "engine/binary_messenger.h"
#include "engine/engine_view.h"
#include "host/host_program.h"
#include "tests/support/find_item.h"

#include <qcoro/qcorotimer.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using testing_support::findItem;

int argumentAfter(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

LibraryScreenState* findHome() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
            if (auto* home = quick->contentItem()->findChild<LibraryScreenState*>()) {
                return home;
            }
        }
    }
    return nullptr;
}

QCoro::Task<void> seed(LibraryScreenState* home) {
    const QList<MediaAssetPtr> videos = home->videos();
    QStringList ids;
    for (const MediaAssetPtr& video : videos) {
        ids.append(video->id);
    }
    co_await FavoritesStore::addAll(ids.mid(0, 3));
    if (PlaylistStore::videos().all().isEmpty()) {
        const Playlist trip = co_await PlaylistStore::videos().create(QStringLiteral("Road trip"));
        co_await PlaylistStore::videos().addVideos(trip.id, ids.mid(1, 3));
        const Playlist evening = co_await PlaylistStore::videos().create(QStringLiteral("Evening"));
        co_await PlaylistStore::videos().addVideos(evening.id, ids.mid(4, 2));
    }
    co_await home->loadLibrary();
}

QCoro::Task<void> arrange(QStringList args) {
    LibraryScreenState* home = nullptr;
    for (int tries = 0; tries < 200 && !(home && home->loaded()); ++tries) {
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(50);
        co_await wait;
        home = findHome();
    }
    if (!home) {
        co_return;
    }
    co_await seed(home);
    if (args.contains(QStringLiteral("--list")) && !home->listMode()) {
        home->toggleListMode();
    }
    home->setVideoTab(argumentAfter(args, QStringLiteral("--tab"), 0));
    home->openSection(argumentAfter(args, QStringLiteral("--section"), 0));
    const int select = argumentAfter(args, QStringLiteral("--select"), 0);
    for (int row = 0; row < select; ++row) {
        home->longPressVideo(row);
    }
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(600);
    co_await settle;
    if (args.contains(QStringLiteral("--menu"))) {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(window);
            QQuickItem* more =
                quick ? findItem(quick->contentItem(), QStringLiteral("selectionControl:More"))
                      : nullptr;
            if (more) {
                QMetaObject::invokeMethod(more, "clicked");
            }
        }
    }
    if (args.contains(QStringLiteral("--add"))) {
        home->selectionBar()->triggerRole(SelectionControl::Role::AddToPlaylist);
    }
    if (args.contains(QStringLiteral("--delete"))) {
        home->selectionBar()->triggerRole(SelectionControl::Role::Delete);
    }
    if (args.contains(QStringLiteral("--details"))) {
        home->selectionBar()->triggerRole(SelectionControl::Role::Details);
    }
    if (args.contains(QStringLiteral("--sort"))) {
        home->pickSortOrder();
    }
}

QCoro::Task<void> start(QStringList arguments, engine::BinaryMessenger& messenger,
                        engine::EngineView& view) {
    view.qmlEngine()->addImportPath(QStringLiteral("qrc:/"));
    const QStringList options = QCoreApplication::arguments();
    QStringList files;
    co_await appMain(files, messenger, view);
    Q_UNUSED(arguments);
    async::detach(arrange(options), QStringLiteral("gallery"));
}

} // namespace

int main(int argc, char** argv) {
    return HostProgram::run(argc, argv, start);
}
