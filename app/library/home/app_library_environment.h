/*
 * Declares a concrete LibraryScreenEnvironment, so that a screen written against the interface
 * reaches the real stores, dialogs and pages through virtual calls. Overrides that return a
 * QCoro::Task are to be awaited; the others finish their part before they return. The usual path
 * is to load lists and marks, let the user pick or confirm, then call the method that acts and
 * load again what it changed. Task methods take lists and strings by value, because a coroutine
 * may still run after the caller's own objects are gone.
 */
#pragma once

// The home screen's environment in the application: the media library through LibraryService,
// the library stores, the shared view preferences, the desktop flag, the opened-files stream of
// IntentService, the window's pages through Navigator and the video actions. One shared
// instance; UI thread.
//
// The video actions are those of the library (selection_actions, delete_actions, file_actions,
// playlist_actions, video_actions); the folder paths and created folders come from
// FileOpsService and CreatedFoldersStore (on the desktop the folders made under the first video
// folder while the host answers the file operations). The update offer is the account
// subsystem's UpdateService and update dialog.

#include "app/library/home/library_screen_environment.h"

// Adds no data members to the interface; what lasts between calls lives in the stores and services
// behind it. Being final, it cannot be adapted by deriving: another behaviour needs its own
// implementation of the interface.
class AppLibraryEnvironment final : public LibraryScreenEnvironment {
public:
    // Use this instead of constructing another: the constructor is public, as make_shared
    // requires, so the compiler does not enforce the single instance.
    static std::shared_ptr<AppLibraryEnvironment> shared();

    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<LibrarySortOrder> sortOrder() override;
    QCoro::Task<Sizes> videoSizes() override;
    QCoro::Task<QList<MediaAssetPtr>> allVideos() override;
    QCoro::Task<QList<MediaFolderPtr>> folders() override;
    QCoro::Task<QList<RecentEntry>> recents() override;
    QCoro::Task<QSet<QString>> hiddenFolderIds() override;
    QCoro::Task<QSet<QString>> favoriteIds() override;
    QCoro::Task<QList<Playlist>> playlists() override;
    // Works on the folders and hidden ids passed in and does not read them itself, so folders()
    // and hiddenFolderIds() come first.
    QCoro::Task<QSet<QString>> hiddenAssetIds(QList<MediaFolderPtr> folders,
                                              QSet<QString> hiddenFolderIds) override;
    QCoro::Task<QHash<QString, QString>> folderPaths(QList<MediaFolderPtr> folders) override;
    QCoro::Task<QStringList> createdFolders() override;
    QStringList sortOrderLabels() override;
    // The list may be a reference here because the sorting is over when the call returns.
    void sort(LibrarySortOrder order, QList<MediaAssetPtr>& list, const Sizes& sizes) override;

    QCoro::Task<bool> listMode() override;
    QCoro::Task<int> gridColumns() override;
    QCoro::Task<QList<MediaAssetPtr>> folderVideos(MediaFolderPtr folder) override;
    QCoro::Task<std::optional<LibrarySortOrder>> pickSortOrder(QObject* context,
                                                               LibrarySortOrder current) override;
    QCoro::Task<std::optional<int>> pickGridColumns(QObject* context, int current) override;
    QCoro::Task<void> saveListMode(bool on) override;
    QCoro::Task<void> saveGridColumns(int columns) override;
    QCoro::Task<void> saveSortOrder(LibrarySortOrder order) override;
    QCoro::Task<bool> toggleFavorite(QString id) override;

    QCoro::Task<bool> hasPin() override;
    // Acts without asking. confirmHideFolder() puts the question, and the caller links the two by
    // awaiting its answer first; deletePlaylist() and confirmDeletePlaylist() pair up likewise.
    QCoro::Task<void> hideFolder(QString folderId) override;
    QCoro::Task<void> removeCreatedFolder(QString path) override;
    QCoro::Task<void> createPlaylist(QString name) override;
    QCoro::Task<void> renamePlaylist(QString id, QString name) override;
    QCoro::Task<void> deletePlaylist(QString id) override;

    QCoro::Task<bool> confirmHideFolder(QObject* context, QString folderName) override;
    QCoro::Task<bool> confirmDeletePlaylist(QObject* context, QString name) override;
    void showMessage(QObject* context, QString text) override;
    // Takes no context, unlike showMessage: it goes to the shared Snackbars instance and is not
    // tied to a screen's object.
    void showLastingMessage(QString text, QString actionLabel,
                            std::function<void()> action) override;

    QList<SelectionControl> selectionActions(QObject* context, bool enabled,
                                             SelectionCallbacks callbacks,
                                             MediaAssetPtr single) override;
    QCoro::Task<QStringList> confirmAndDeleteVideos(QObject* context, QStringList ids) override;
    QCoro::Task<bool> addToPlaylist(QObject* context, QStringList ids) override;
    QCoro::Task<bool> moveOrCopyVideos(QObject* context, QStringList ids, bool move) override;
    QCoro::Task<bool> renameVideo(QObject* context, MediaAssetPtr video) override;
    QCoro::Task<void> shareVideos(QList<MediaAssetPtr> videos) override;
    QCoro::Task<void> showVideoInfo(QObject* context, MediaAssetPtr video) override;
    QCoro::Task<std::optional<QString>> promptNewFolder(QObject* context) override;
    QCoro::Task<std::optional<QString>> promptPlaylistName(QObject* context,
                                                           std::optional<QString> initial) override;

    QDateTime now() override;
    QCoro::Task<void> delay(std::chrono::milliseconds delay) override;
    bool desktopActive() override;
    bool uiTest() override;

    QCoro::Task<std::optional<PlayItem>> takeLaunchMedia() override;
    // A synchronous yes or no, usable before anything is awaited, whereas takeLaunchMedia()
    // delivers the item itself through a task.
    bool launchPending() override;
    QCoro::Task<void> launchPictureShown() override;
    std::unique_ptr<QObject>
    subscribeOpened(std::function<void(const PlayItem&)> listener) override;
    void recordStream(QString url, std::optional<QString> name) override;

    void popToRoot() override;
    bool homeIsTop() override;
    QCoro::Task<void> playItems(QObject* context, QList<PlayItem> items, int index,
                                PlayOptions options) override;
    QCoro::Task<void> playVideos(QObject* context, QList<MediaAssetPtr> videos, int index,
                                 PlayOptions options) override;
    QCoro::Task<void> openSettings() override;
    QCoro::Task<void> openFolder(MediaFolderPtr folder) override;
    QCoro::Task<void> openPlaylist(QString id, QString name, QList<MediaAssetPtr> videos) override;
    QCoro::Task<void> openRecent(QList<MediaAssetPtr> videos, QSet<QString> hiddenIds) override;

    // An empty optional means there is no update to offer. A filled one holds the variant that
    // showUpdateDialog() expects, to be passed on as it is.
    QCoro::Task<std::optional<QVariant>> autoCheckUpdate() override;
    QCoro::Task<void> showUpdateDialog(QVariant update) override;
};
