/*
 * Forwards a library screen's requests to the stores, LibraryService, the dialogs and Navigator,
 * holding no state but the shared instance. Some methods read a store and return a finished task,
 * others wait for the task of a service, and the rest are plain calls. Where a method waits, the
 * inner task sits in a named local, so it lives in the coroutine frame until the await ends.
 * Asking and doing are separate for hiding a folder and deleting a playlist: the confirm methods
 * change nothing, and the methods that act do not ask. Pages that need data receive it in a route
 * object kept alive by pushWithRoute.
 */
#include "app/library/home/app_library_environment.h"

#include "app/account/update_actions.h"
#include "app/account/update_service.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/actions/delete_actions.h"
#include "app/library/actions/file_actions.h"
#include "app/library/actions/file_ops_service.h"
#include "app/library/actions/library_dialogs.h"
#include "app/library/actions/playlist_actions.h"
#include "app/library/actions/view_pickers.h"
#include "app/library/library_service.h"
#include "app/library/library_sort_order_label.h"
#include "app/library/opened/intent_service.h"
#include "app/library/opened/opened_items.h"
#include "app/library/pages/folder_route.h"
#include "app/library/pages/playlist_route.h"
#include "app/library/pages/recent_route.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/stores/created_folders_store.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/stores/sort_preference.h"
#include "app/library/stores/view_preference.h"
#include "app/look/snackbars.h"
#include "app/network/stream_history_store.h"
#include "app/platform/shown_pictures.h"
#include "app/shell/navigator.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

namespace {
// Drops the order and any duplicates of a store's list, leaving a set for quick membership tests.
QSet<QString> toSet(const QStringList& list) {
    return QSet<QString>(list.cbegin(), list.cend());
}

// Pushes the page with the route as its `route`; the push owns the route until the page closed.
QCoro::Task<void> pushWithRoute(QString page, std::unique_ptr<QObject> route) {
    // QML's garbage collector may claim an object without a parent that reaches it. Marking the
    // route as owned by C++ leaves the unique_ptr as its one owner, so it is not deleted twice.
    QQmlEngine::setObjectOwnership(route.get(), QQmlEngine::CppOwnership);
    QVariantMap properties;
    // The page gets a plain pointer; ownership stays with the parameter in this coroutine's frame.
    properties.insert(QStringLiteral("route"), QVariant::fromValue(route.get()));
    auto pushed = Navigator::instance().push(std::move(page), std::move(properties));
    // The route is deleted when this coroutine ends, so the await is what keeps it alive for the
    // page. Returning right after the push would leave the page with a dangling `route`.
    co_await pushed;
}

} // namespace

std::shared_ptr<AppLibraryEnvironment> AppLibraryEnvironment::shared() {
    // Created at the first call. The static keeps one reference, so the instance outlives the
    // screens that drop theirs.
    static auto environment = std::make_shared<AppLibraryEnvironment>();
    return environment;
}

QCoro::Task<bool> AppLibraryEnvironment::requestPermission() {
    auto asking = LibraryService::requestPermission();
    co_return co_await asking;
}

QCoro::Task<LibrarySortOrder> AppLibraryEnvironment::sortOrder() {
    // Nothing is awaited here: a QCoro task starts running when called, so this one is already
    // finished when the caller gets it. The other methods that co_return a store's value directly
    // work the same way.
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
    // PlaylistStore::videos() is also the store that creating, renaming and deleting go through,
    // so a later call here reads what they changed.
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
    auto looking = FileOpsService::folderPaths(std::move(folders));
    co_return co_await looking;
}

QCoro::Task<QStringList> AppLibraryEnvironment::createdFolders() {
    auto reading = CreatedFoldersStore::all();
    co_return co_await reading;
}

QStringList AppLibraryEnvironment::sortOrderLabels() {
    QStringList labels;
    // Labels keep the order of LibrarySortOrderLabel::all(), so the label at position i belongs to
    // the order at position i. They are built anew per call from the strings then current.
    for (LibrarySortOrder order : LibrarySortOrderLabel::all()) {
        labels << LibrarySortOrderLabel::label(order, AppStrings::current());
    }
    return labels;
}

void AppLibraryEnvironment::sort(LibrarySortOrder order, QList<MediaAssetPtr>& list,
                                 const Sizes& sizes) {
    // Reorders the caller's list in place and returns nothing; a caller that needs the old order
    // has to copy it first.
    LibrarySortOrderLabel::sort(order, list, sizes);
}

QCoro::Task<bool> AppLibraryEnvironment::listMode() {
    co_return ViewPreference::listMode();
}

QCoro::Task<int> AppLibraryEnvironment::gridColumns() {
    co_return ViewPreference::gridColumns();
}

QCoro::Task<QList<MediaAssetPtr>> AppLibraryEnvironment::folderVideos(MediaFolderPtr folder) {
    auto fetching = LibraryService::fetchFolderVideos(std::move(folder));
    co_return co_await fetching;
}

QCoro::Task<std::optional<LibrarySortOrder>>
AppLibraryEnvironment::pickSortOrder(QObject* context, LibrarySortOrder current) {
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free function, and the call would lead back here. The same holds for the other actions below
    // that share their name with a free function.
    auto picking = ::pickSortOrder(context, current);
    co_return co_await picking;
}

QCoro::Task<std::optional<int>> AppLibraryEnvironment::pickGridColumns(QObject* context,
                                                                       int current) {
    auto picking = ::pickGridColumns(context, current);
    co_return co_await picking;
}

QCoro::Task<void> AppLibraryEnvironment::saveListMode(bool on) {
    auto saving = ViewPreference::setListMode(on);
    // The task ends after the store's own task has ended, so a caller that awaits it continues
    // once the setter is done.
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
    // Hands back the bool of the store's toggle as it is; favoriteIds() reads the same store for
    // the full set.
    co_return co_await toggling;
}

QCoro::Task<bool> AppLibraryEnvironment::hasPin() {
    co_return HiddenFoldersStore::hasPin();
}

QCoro::Task<void> AppLibraryEnvironment::hideFolder(QString folderId) {
    // The fixed true means this call can hide a folder but not show it again. It checks neither
    // the PIN nor an answer: hasPin() and confirmHideFolder() are separate calls for the caller to
    // make beforehand.
    auto hiding = HiddenFoldersStore::setHidden(std::move(folderId), true);
    co_await hiding;
}

QCoro::Task<void> AppLibraryEnvironment::removeCreatedFolder(QString path) {
    auto removing = CreatedFoldersStore::remove(std::move(path));
    co_await removing;
}

QCoro::Task<void> AppLibraryEnvironment::createPlaylist(QString name) {
    auto creating = PlaylistStore::videos().create(std::move(name));
    co_await creating;
}

QCoro::Task<void> AppLibraryEnvironment::renamePlaylist(QString id, QString name) {
    auto renaming = PlaylistStore::videos().rename(std::move(id), std::move(name));
    co_await renaming;
}

QCoro::Task<void> AppLibraryEnvironment::deletePlaylist(QString id) {
    auto removing = PlaylistStore::videos().remove(std::move(id));
    co_await removing;
}

QCoro::Task<bool> AppLibraryEnvironment::confirmHideFolder(QObject* context, QString folderName) {
    // The texts are read before the first await, and context is not used after it, so the dialog
    // may stay open without this method touching either again.
    const AppStrings& texts = AppStrings::of(context);
    QList<library_dialogs::Button> buttons{{texts.cancelAction(), false},
                                           {texts.hideAction(), true, /*filled=*/true}};
    auto asking =
        library_dialogs::ask(texts.hideFolderTitle(), texts.hideFolderMessage(folderName), buttons);
    const QVariant answer = co_await asking;
    // Only a bool that is true confirms. The type test matters because toBool() also turns other
    // values into true, such as the number 1 or the text "no"; an answer without a value counts as
    // a refusal.
    co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
}

QCoro::Task<bool> AppLibraryEnvironment::confirmDeletePlaylist(QObject* context, QString name) {
    const AppStrings& texts = AppStrings::of(context);
    QList<library_dialogs::Button> buttons{
        {texts.keepAction(), false},
        {texts.deleteAction(), true, /*filled=*/true, /*danger=*/true}};
    auto asking = library_dialogs::ask(texts.deletePlaylistAction(),
                                       texts.deletePlaylistMessage(name), buttons);
    const QVariant answer = co_await asking;
    // Judged as in confirmHideFolder: anything but the bool true keeps the playlist.
    co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
}

void AppLibraryEnvironment::showMessage(QObject* context, QString text) {
    // The QPointer turns null when the context object is destroyed, so a message handled later can
    // notice that its screen has gone.
    library_dialogs::showMessage(QPointer<QObject>(context), text);
}

void AppLibraryEnvironment::showLastingMessage(QString text, QString actionLabel,
                                               std::function<void()> action) {
    // The action is moved into the snackbar call and may run after the caller has returned, so
    // what it captures must live long enough.
    Snackbars::instance().showLasting(text, actionLabel, std::move(action));
}

QList<SelectionControl> AppLibraryEnvironment::selectionActions(QObject* context, bool enabled,
                                                                SelectionCallbacks callbacks,
                                                                MediaAssetPtr single) {
    // No coroutine: the controls are returned at once, and the callbacks move into them, to run
    // when a control is used.
    return ::selectionActions(context, enabled, std::move(callbacks), std::move(single));
}

QCoro::Task<QStringList> AppLibraryEnvironment::confirmAndDeleteVideos(QObject* context,
                                                                       QStringList ids) {
    // Asks and deletes in one step, unlike the playlist pair above, so no confirmation belongs in
    // front of it. The caller gets the resulting list of ids unchanged.
    auto deleting = ::confirmAndDeleteVideos(context, std::move(ids));
    co_return co_await deleting;
}

QCoro::Task<bool> AppLibraryEnvironment::addToPlaylist(QObject* context, QStringList ids) {
    auto adding = ::addToPlaylist(context, std::move(ids));
    co_return co_await adding;
}

QCoro::Task<bool> AppLibraryEnvironment::moveOrCopyVideos(QObject* context, QStringList ids,
                                                          bool move) {
    auto doing = ::moveOrCopyVideos(context, std::move(ids), move);
    co_return co_await doing;
}

QCoro::Task<bool> AppLibraryEnvironment::renameVideo(QObject* context, MediaAssetPtr video) {
    auto renaming = ::renameVideo(context, std::move(video));
    co_return co_await renaming;
}

QCoro::Task<void> AppLibraryEnvironment::shareVideos(QList<MediaAssetPtr> videos) {
    auto sharing = ::shareVideos(std::move(videos));
    co_await sharing;
}

QCoro::Task<void> AppLibraryEnvironment::showVideoInfo(QObject* context, MediaAssetPtr video) {
    auto showing = ::showVideoInfo(context, std::move(video));
    co_await showing;
}

QCoro::Task<std::optional<QString>> AppLibraryEnvironment::promptNewFolder(QObject* context) {
    auto prompting = ::promptNewFolder(context);
    // The optional is passed on unchanged, so the caller has to handle an empty one before it uses
    // the value.
    co_return co_await prompting;
}

QCoro::Task<std::optional<QString>>
AppLibraryEnvironment::promptPlaylistName(QObject* context, std::optional<QString> initial) {
    // An absent initial name stays an empty optional on its way to the prompt and does not become
    // an empty string.
    auto prompting = ::promptPlaylistName(context, std::move(initial));
    co_return co_await prompting;
}

QDateTime AppLibraryEnvironment::now() {
    return QDateTime::currentDateTime();
}

QCoro::Task<void> AppLibraryEnvironment::delay(std::chrono::milliseconds delay) {
    QTimer timer;
    timer.setSingleShot(true);
    // Started before the await, because QCoro does not wait for an inactive timer: without this
    // line the delay would end at once. The timer lives in the coroutine frame, so it lasts
    // through the suspension.
    timer.start(delay);
    co_await timer;
}

bool AppLibraryEnvironment::desktopActive() {
    return DesktopMedia::active();
}

bool AppLibraryEnvironment::uiTest() {
    // Tests for presence, not for the value, so UI_TEST=0 switches it on as well.
    return qEnvironmentVariableIsSet("UI_TEST");
}

QCoro::Task<std::optional<PlayItem>> AppLibraryEnvironment::takeLaunchMedia() {
    auto taking = IntentService::takeLaunchMedia();
    co_return co_await taking;
}

bool AppLibraryEnvironment::launchPending() {
    // Off the desktop the first test ends the expression, and the launch files are not looked at.
    return DesktopMedia::active() && IntentService::fromPaths(DesktopMedia::launchFiles());
}

QCoro::Task<void> AppLibraryEnvironment::launchPictureShown() {
    // Longer than any local file's first picture takes; a song or a failed item has none.
    constexpr std::chrono::milliseconds kLongest{3000};
    ShownPictures& pictures = ShownPictures::instance();
    // This test has to come before the wait: a first picture that was already shown sends no new
    // signal, and the wait would run its full 3 seconds.
    if (pictures.count() > 0) {
        co_return;
    }
    // Ends at the signal or at the time limit, whichever comes first. The result is dropped, so a
    // caller cannot tell the two apart and simply goes on.
    co_await qCoro(&pictures, &ShownPictures::firstPicture, kLongest);
}

std::unique_ptr<QObject>
AppLibraryEnvironment::subscribeOpened(std::function<void(const PlayItem&)> listener) {
    // The returned object is the subscription: it is both sender and context of the connection, so
    // destroying it ends the deliveries and frees the listener. A caller must keep it for as long
    // as it wants to hear of opened items.
    std::unique_ptr<OpenedItems> opened = IntentService::opened();
    // Connecting starts the stream; its deliveries come from the event loop, never inside here.
    QObject::connect(opened.get(), &OpenedItems::itemOpened, opened.get(),
                     [listener = std::move(listener)](const PlayItem& item) { listener(item); });
    return opened;
}

void AppLibraryEnvironment::recordStream(QString url, std::optional<QString> name) {
    // Returns without waiting for the write: this is a plain function, so the task is handed to
    // async::detach along with a text naming the job. The caller learns nothing of the outcome.
    async::detach(
        StreamHistoryStore::add(std::move(url), StreamAddOptions{.name = std::move(name)}),
        QStringLiteral("stream history add"));
}

void AppLibraryEnvironment::popToRoot() {
    Navigator::instance().popToRoot();
}

bool AppLibraryEnvironment::homeIsTop() {
    // An empty stack counts as home too: depths 0 and 1 give true, 2 gives false.
    return Navigator::instance().depth() <= 1;
}

QCoro::Task<void> AppLibraryEnvironment::playItems(QObject* context, QList<PlayItem> items,
                                                   int index, PlayOptions options) {
    auto playing = ::playItems(context, std::move(items), index, std::move(options));
    co_await playing;
}

QCoro::Task<void> AppLibraryEnvironment::playVideos(QObject* context, QList<MediaAssetPtr> videos,
                                                    int index, PlayOptions options) {
    // The index counts into the list as passed, so a caller that sorts or filters the videos has
    // to work it out afterwards.
    auto playing = ::playVideos(context, std::move(videos), index, std::move(options));
    co_await playing;
}

QCoro::Task<void> AppLibraryEnvironment::openSettings() {
    const QString page = QStringLiteral("SettingsScreen");
    // This page takes no data, so it goes to Navigator directly, without a route to keep alive.
    auto pushed = Navigator::instance().push(page);
    co_await pushed;
}

QCoro::Task<void> AppLibraryEnvironment::openFolder(MediaFolderPtr folder) {
    auto pushing = pushWithRoute(QStringLiteral("FolderScreen"),
                                 std::make_unique<FolderRoute>(std::move(folder)));
    // Ends when pushWithRoute ends, so code after awaiting this runs once the push is over, not
    // once the page appears. The playlist and recent pages behave alike.
    co_await pushing;
}

QCoro::Task<void> AppLibraryEnvironment::openPlaylist(QString id, QString name,
                                                      QList<MediaAssetPtr> videos) {
    auto pushing = pushWithRoute(
        QStringLiteral("PlaylistScreen"),
        std::make_unique<PlaylistRoute>(std::move(id), std::move(name), std::move(videos)));
    co_await pushing;
}

QCoro::Task<void> AppLibraryEnvironment::openRecent(QList<MediaAssetPtr> videos,
                                                    QSet<QString> hiddenIds) {
    auto pushing =
        pushWithRoute(QStringLiteral("RecentScreen"),
                      std::make_unique<RecentRoute>(std::move(videos), std::move(hiddenIds)));
    co_await pushing;
}

QCoro::Task<std::optional<QVariant>> AppLibraryEnvironment::autoCheckUpdate() {
    auto checking = UpdateService::autoCheck();
    const std::optional<UpdateInfo> update = co_await checking;
    if (!update) {
        co_return std::nullopt;
    }
    // Wrapped in a QVariant, so the caller can carry the offer to showUpdateDialog without knowing
    // the type UpdateInfo.
    co_return QVariant::fromValue(*update);
}

QCoro::Task<void> AppLibraryEnvironment::showUpdateDialog(QVariant update) {
    // A variant that holds no UpdateInfo and cannot become one ends the call quietly. Without the
    // test, value() would yield a default-made UpdateInfo and the dialog would open on that.
    if (!update.canConvert<UpdateInfo>()) {
        co_return;
    }
    auto showing = UpdateActions::showUpdateDialog(update.value<UpdateInfo>(), true);
    co_await showing;
}
