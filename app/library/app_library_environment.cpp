/*
 * Adapts the home screen's environment interface to the application's services, stores and
 * navigator. Most methods forward a single call, and methods whose source answers at once still
 * return a task because the interface asks for one. The object holds no data of its own, so what
 * it reports comes from those sources at the time of the call.
 */
#include "app/library/app_library_environment.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/shell/navigator.h"
#include "app/library/desktop_media.h"
#include "app/library/favorites_store.h"
#include "app/library/hidden_folders_store.h"
#include "app/library/intent_service.h"
#include "app/library/library_service.h"
#include "app/library/library_sort_order_label.h"
#include "app/library/opened_items.h"
#include "app/library/playlist_store.h"
#include "app/library/recent_store.h"
#include "app/library/sort_preference.h"
#include "app/network/stream_history_store.h"
#include "app/library/view_preference.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>

namespace {
// Duplicates collapse and the stored order is lost, which suits the membership tests a set is for.
QSet<QString> toSet(const QStringList& list) {
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

std::shared_ptr<AppLibraryEnvironment> AppLibraryEnvironment::shared() {
    // Built on the first call and held by the static pointer until the program ends, so a caller
    // dropping its copy does not destroy it.
    static auto environment = std::make_shared<AppLibraryEnvironment>();
    return environment;
}

QCoro::Task<bool> AppLibraryEnvironment::requestPermission() {
    auto asking = LibraryService::requestPermission();
    co_return co_await asking;
}

QCoro::Task<LibrarySortOrder> AppLibraryEnvironment::sortOrder() {
    // The preference is read without suspending; the same holds for the other methods here that
    // co_return a store's value directly.
    co_return SortPreference::load();
}

QCoro::Task<LibraryScreenEnvironment::Sizes> AppLibraryEnvironment::videoSizes() {
    auto fetching = LibraryService::fetchVideoSizes();
    co_return co_await fetching;
}

QCoro::Task<QList<MediaAssetPtr>> AppLibraryEnvironment::allVideos() {
    auto fetching = LibraryService::fetchAllVideos();
    co_return co_await fetching;
}

QCoro::Task<QList<MediaFolderPtr>> AppLibraryEnvironment::folders() {
    auto fetching = LibraryService::fetchFolders();
    co_return co_await fetching;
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
    auto fetching =
        LibraryService::fetchHiddenAssetIds(std::move(folders), std::move(hiddenFolderIds));
    co_return co_await fetching;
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
    QStringList labels;
    // Labels follow the order of all(), the order pickSortOrder also offers, so the label at
    // position i belongs to the i-th sort order.
    for (LibrarySortOrder order : LibrarySortOrderLabel::all()) {
        labels << LibrarySortOrderLabel::label(order, AppStrings::current());
    }
    return labels;
}

void AppLibraryEnvironment::sort(LibrarySortOrder order, QList<MediaAssetPtr>& list,
                                 const Sizes& sizes) {
    // Works on the caller's own list, which is reordered in place; nothing is returned.
    LibrarySortOrderLabel::sort(order, list, sizes);
}

QCoro::Task<bool> AppLibraryEnvironment::listMode() {
    co_return ViewPreference::listMode();
}

QCoro::Task<int> AppLibraryEnvironment::gridColumns() {
    co_return ViewPreference::gridColumns();
}

QCoro::Task<void> AppLibraryEnvironment::saveListMode(bool on) {
    auto saving = ViewPreference::setListMode(on);
    // Awaited rather than detached, so the caller's task completes only after the store's save
    // has; the other two save methods do the same.
    co_await saving;
}

QCoro::Task<void> AppLibraryEnvironment::saveGridColumns(int columns) {
    auto saving = ViewPreference::setGridColumns(columns);
    co_await saving;
}

QCoro::Task<void> AppLibraryEnvironment::saveSortOrder(LibrarySortOrder order) {
    auto saving = SortPreference::save(order);
    co_await saving;
}

QCoro::Task<bool> AppLibraryEnvironment::toggleFavorite(QString id) {
    auto toggling = FavoritesStore::toggle(std::move(id));
    // The store's own answer is passed on unchanged.
    co_return co_await toggling;
}

QDateTime AppLibraryEnvironment::now() {
    return QDateTime::currentDateTime();
}

QCoro::Task<void> AppLibraryEnvironment::delay(std::chrono::milliseconds delay) {
    // The timer lives in the coroutine's frame and so survives the suspension. It has to be
    // running before the await, which ends with its timeout, and it needs the event loop of this
    // thread to fire.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

bool AppLibraryEnvironment::desktopActive() {
    return DesktopMedia::active();
}

bool AppLibraryEnvironment::uiTest() {
    // Only the presence of the variable counts, not its value: UI_TEST=0 also turns this on.
    return qEnvironmentVariableIsSet("UI_TEST");
}

QCoro::Task<std::optional<PlayItem>> AppLibraryEnvironment::takeLaunchMedia() {
    auto taking = IntentService::takeLaunchMedia();
    co_return co_await taking;
}

std::unique_ptr<QObject>
AppLibraryEnvironment::subscribeOpened(std::function<void(const PlayItem&)> listener) {
    // The returned object is the subscription itself: it is both sender and context of the
    // connection, so destroying it ends the deliveries and frees the listener. The caller must
    // keep it for as long as it wants opened items.
    std::unique_ptr<OpenedItems> opened = IntentService::opened();
    // Connecting starts the stream; its deliveries come from the event loop, never inside here.
    QObject::connect(opened.get(), &OpenedItems::itemOpened, opened.get(),
                     [listener = std::move(listener)](const PlayItem& item) { listener(item); });
    return opened;
}

void AppLibraryEnvironment::recordStream(QString url, std::optional<QString> name) {
    // Returns without waiting for the history to be written. The url and name are moved into the
    // task, because it may still run after the caller has gone on.
    async::detach(
        StreamHistoryStore::add(std::move(url), StreamAddOptions{.name = std::move(name)}),
        QStringLiteral("stream history add"));
}

void AppLibraryEnvironment::popToRoot() {
    Navigator::instance().popToRoot();
}

bool AppLibraryEnvironment::homeIsTop() {
    // A depth of 1 is the home page alone, and an empty stack counts as home too; with one page
    // pushed the depth is 2 and the answer is false.
    return Navigator::instance().depth() <= 1;
}

QCoro::Task<void> AppLibraryEnvironment::playItems(QObject* context, QList<PlayItem> items,
                                                   int index, PlayOptions options) {
    // The leading :: is essential: without it the name would find this member function, which
    // would call itself instead of the free function in video_actions.
    auto playing = ::playItems(context, std::move(items), index, std::move(options));
    co_await playing;
}

QCoro::Task<void> AppLibraryEnvironment::playVideos(QObject* context, QList<MediaAssetPtr> videos,
                                                    int index, PlayOptions options) {
    // Qualified with :: for the same reason as in playItems above.
    auto playing = ::playVideos(context, std::move(videos), index, std::move(options));
    co_await playing;
}

QCoro::Task<void> AppLibraryEnvironment::openSettings() {
    const QString page = QStringLiteral("SettingsScreen");
    auto pushed = Navigator::instance().push(page);
    // The task stays pending as long as the push does, so code after awaiting openSettings runs
    // once the page is done.
    co_await pushed;
}

QCoro::Task<std::optional<QVariant>> AppLibraryEnvironment::autoCheckUpdate() {
    co_return std::nullopt;
}

QCoro::Task<void> AppLibraryEnvironment::showUpdateDialog(QVariant update) {
    Q_UNUSED(update);
    // Completes at once and shows nothing; autoCheckUpdate offers no update to pass in.
    co_return;
}
