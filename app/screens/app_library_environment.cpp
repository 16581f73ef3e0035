/*
 * Answers the library screens from the stores for recents, favourites, hidden folders and
 * playlists, and hands navigation, playback and stream history to the code that does them. Answers
 * that are ready at once still come as tasks, so a caller awaits them like the slower ones. The
 * list mode, column count and sort order sit in one static object that the savers write and the
 * getters read, so they last only as long as the process.
 */
#include "app/screens/app_library_environment.h"

#include "app/async/detach.h"
#include "app/screens/navigator.h"
#include "app/services/favorites_store.h"
#include "app/services/hidden_folders_store.h"
#include "app/services/playlist_store.h"
#include "app/services/recent_store.h"
#include "app/services/stream_history_store.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>

namespace {
// Repeated ids collapse into one and the list's order is lost, which is fine for membership tests.
QSet<QString> toSet(const QStringList& list) {
    return QSet<QString>(list.cbegin(), list.cend());
}

// Interim view settings until the shared view preferences land.
struct ViewSettings {
    bool listMode = false;
    int gridColumns = 0;
    LibrarySortOrder sortOrder = LibrarySortOrder::dateNewest;
};
// Created at the first call. Only that creation is guarded by the language; later reads and writes
// take no lock, so they belong on one thread.
ViewSettings& viewSettings() {
    static ViewSettings settings;
    return settings;
}
} // namespace

std::shared_ptr<AppLibraryEnvironment> AppLibraryEnvironment::shared() {
    // The static keeps its own reference, so the environment outlives callers that drop theirs,
    // and each call gives the same object.
    static auto environment = std::make_shared<AppLibraryEnvironment>();
    return environment;
}

QCoro::Task<bool> AppLibraryEnvironment::requestPermission() {
    co_return true;
}

QCoro::Task<LibrarySortOrder> AppLibraryEnvironment::sortOrder() {
    co_return viewSettings().sortOrder;
}

QCoro::Task<LibraryScreenEnvironment::Sizes> AppLibraryEnvironment::videoSizes() {
    co_return Sizes();
}

QCoro::Task<QList<MediaAssetPtr>> AppLibraryEnvironment::allVideos() {
    co_return QList<MediaAssetPtr>();
}

QCoro::Task<QList<MediaFolderPtr>> AppLibraryEnvironment::folders() {
    co_return QList<MediaFolderPtr>();
}

QCoro::Task<QList<RecentEntry>> AppLibraryEnvironment::recents() {
    co_return RecentStore::all();
}

QCoro::Task<QSet<QString>> AppLibraryEnvironment::hiddenFolderIds() {
    co_return toSet(HiddenFoldersStore::hiddenFolderIds());
}

QCoro::Task<QSet<QString>> AppLibraryEnvironment::favoriteIds() {
    co_return toSet(FavoritesStore::all());
}

QCoro::Task<QList<Playlist>> AppLibraryEnvironment::playlists() {
    co_return PlaylistStore::videos().all();
}

QCoro::Task<QSet<QString>> AppLibraryEnvironment::hiddenAssetIds(QList<MediaFolderPtr> folders,
                                                                 QSet<QString> hiddenFolderIds) {
    Q_UNUSED(folders);
    Q_UNUSED(hiddenFolderIds);
    co_return QSet<QString>();
}

QCoro::Task<QHash<QString, QString>>
AppLibraryEnvironment::folderPaths(QList<MediaFolderPtr> folders) {
    Q_UNUSED(folders);
    co_return QHash<QString, QString>();
}

QCoro::Task<QStringList> AppLibraryEnvironment::createdFolders() {
    co_return QStringList();
}

QStringList AppLibraryEnvironment::sortOrderLabels() {
    return {};
}

void AppLibraryEnvironment::sort(LibrarySortOrder order, QList<MediaAssetPtr>& list,
                                 const Sizes& sizes) {
    Q_UNUSED(order);
    Q_UNUSED(list);
    Q_UNUSED(sizes);
}

QCoro::Task<bool> AppLibraryEnvironment::listMode() {
    co_return viewSettings().listMode;
}

QCoro::Task<int> AppLibraryEnvironment::gridColumns() {
    co_return viewSettings().gridColumns;
}

QCoro::Task<void> AppLibraryEnvironment::saveListMode(bool on) {
    // Changes the shared object in place, so the next listMode() already sees the new value.
    viewSettings().listMode = on;
    co_return;
}

QCoro::Task<void> AppLibraryEnvironment::saveGridColumns(int columns) {
    viewSettings().gridColumns = columns;
    co_return;
}

QCoro::Task<void> AppLibraryEnvironment::saveSortOrder(LibrarySortOrder order) {
    viewSettings().sortOrder = order;
    co_return;
}

QCoro::Task<bool> AppLibraryEnvironment::toggleFavorite(QString id) {
    // The task is a named local: it lives in this coroutine's frame until the toggle has finished
    // and given its result.
    auto toggling = FavoritesStore::toggle(std::move(id));
    co_return co_await toggling;
}

QDateTime AppLibraryEnvironment::now() {
    return QDateTime::currentDateTime();
}

QCoro::Task<void> AppLibraryEnvironment::delay(std::chrono::milliseconds delay) {
    QTimer timer;
    timer.setSingleShot(true);
    // Started before it is awaited, because QCoro does not suspend on a timer that is not running.
    // The timer lives in the frame and needs the thread's event loop to fire.
    timer.start(delay);
    co_await timer;
}

bool AppLibraryEnvironment::desktopActive() {
    // The exact opposite of uiTest(). Only the presence of the variable counts, so UI_TEST=0 also
    // switches this off.
    return !qEnvironmentVariableIsSet("UI_TEST");
}

bool AppLibraryEnvironment::uiTest() {
    return qEnvironmentVariableIsSet("UI_TEST");
}

QCoro::Task<std::optional<PlayItem>> AppLibraryEnvironment::takeLaunchMedia() {
    co_return std::nullopt;
}

// The caller gets a real object, never null, which it can hold and destroy like any subscription;
// the listener is not kept.
std::unique_ptr<QObject>
AppLibraryEnvironment::subscribeOpened(std::function<void(const PlayItem&)> listener) {
    Q_UNUSED(listener);
    return std::make_unique<QObject>();
}

void AppLibraryEnvironment::recordStream(QString url, std::optional<QString> name) {
    // Returns without waiting for the store, so a caller cannot tell from here whether the entry
    // was added. Options other than the name keep their defaults.
    async::detach(
        StreamHistoryStore::add(std::move(url), StreamAddOptions{.name = std::move(name)}),
        QStringLiteral("stream history add"));
}

void AppLibraryEnvironment::popToRoot() {
    Navigator::instance().popToRoot();
}

bool AppLibraryEnvironment::homeIsTop() {
    // Depth 1 is the root page alone; an empty stack counts as home too.
    return Navigator::instance().depth() <= 1;
}

QCoro::Task<void> AppLibraryEnvironment::playItems(QObject* context, QList<PlayItem> items,
                                                   int index, PlayOptions options) {
    // The leading :: is needed. Without it the name would find this method, which takes the same
    // arguments, and it would call itself without end.
    auto playing = ::playItems(context, std::move(items), index, std::move(options));
    co_await playing;
}

QCoro::Task<void> AppLibraryEnvironment::playVideos(QObject* context, QList<MediaAssetPtr> videos,
                                                    int index, PlayOptions options) {
    // The free function again, for the same reason as in playItems(); the videos and options are
    // moved on, so they are not to be used after this line.
    auto playing = ::playVideos(context, std::move(videos), index, std::move(options));
    co_await playing;
}

QCoro::Task<void> AppLibraryEnvironment::openSettings() {
    const QString page = QStringLiteral("SettingsScreen");
    auto pushed = Navigator::instance().push(page);
    // The returned task ends when the navigator's push task does, not before.
    co_await pushed;
}

QCoro::Task<std::optional<QVariant>> AppLibraryEnvironment::autoCheckUpdate() {
    co_return std::nullopt;
}

QCoro::Task<void> AppLibraryEnvironment::showUpdateDialog(QVariant update) {
    Q_UNUSED(update);
    co_return;
}
