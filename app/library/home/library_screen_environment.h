#pragma once

// Everything the home screen reaches outside itself: the media library and the stores it loads
// and changes, the view settings, the clock and the platform flags, the files opened from
// outside, the video actions with their questions and messages, the pages it opens and the
// update offer. LibraryScreenState and its tabs talk only to this interface, so their tests drive
// them with a fake; AppLibraryEnvironment is the application's implementation.
//
// Every method is called on the UI thread.

#include "app/library/actions/selection_actions.h"
#include "app/library/actions/video_actions.h"
#include "app/library/library_sort_order.h"
#include "app/library/playlist.h"
#include "app/library/recent_entry.h"
#include "app/models/media_asset.h"
#include "app/models/media_folder.h"
#include "app/models/play_item.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LibraryScreenEnvironment {
public:
    using Sizes = QHash<QString, qint64>;

    virtual ~LibraryScreenEnvironment() = default;

    // ---- the library load, in the order the load asks ----
    virtual QCoro::Task<bool> requestPermission() = 0;
    virtual QCoro::Task<LibrarySortOrder> sortOrder() = 0;
    virtual QCoro::Task<Sizes> videoSizes() = 0;
    virtual QCoro::Task<QList<MediaAssetPtr>> allVideos() = 0;
    virtual QCoro::Task<QList<MediaFolderPtr>> folders() = 0;
    virtual QCoro::Task<QList<RecentEntry>> recents() = 0;
    virtual QCoro::Task<QSet<QString>> hiddenFolderIds() = 0;
    virtual QCoro::Task<QSet<QString>> favoriteIds() = 0;
    virtual QCoro::Task<QList<Playlist>> playlists() = 0;
    // The ids of every video inside the hidden folders.
    virtual QCoro::Task<QSet<QString>> hiddenAssetIds(QList<MediaFolderPtr> folders,
                                                      QSet<QString> hiddenFolderIds) = 0;
    // The folder's videos as they are now (the folder screen).
    virtual QCoro::Task<QList<MediaAssetPtr>> folderVideos(MediaFolderPtr folder) = 0;
    // The relative path of each folder by folder id.
    virtual QCoro::Task<QHash<QString, QString>> folderPaths(QList<MediaFolderPtr> folders) = 0;
    // The folders the user created in the app (phone road).
    virtual QCoro::Task<QStringList> createdFolders() = 0;
    // The sort picker's labels, one per LibrarySortOrder in its order.
    virtual QStringList sortOrderLabels() = 0;
    // Sorts in place by the order (sizes by id, for the size orders).
    virtual void sort(LibrarySortOrder order, QList<MediaAssetPtr>& list, const Sizes& sizes) = 0;

    // ---- view settings and favourites ----
    virtual QCoro::Task<bool> listMode() = 0;
    virtual QCoro::Task<int> gridColumns() = 0;
    virtual QCoro::Task<void> saveListMode(bool on) = 0;
    virtual QCoro::Task<void> saveGridColumns(int columns) = 0;
    virtual QCoro::Task<void> saveSortOrder(LibrarySortOrder order) = 0;
    // The sort and column pickers (glass sheets); none when dismissed.
    virtual QCoro::Task<std::optional<LibrarySortOrder>>
    pickSortOrder(QObject* context, LibrarySortOrder current) = 0;
    virtual QCoro::Task<std::optional<int>> pickGridColumns(QObject* context, int current) = 0;
    // Flips the favourite mark; true when the video is now a favourite.
    virtual QCoro::Task<bool> toggleFavorite(QString id) = 0;

    // ---- what the tabs change ----
    // A PIN is set (hiding a folder needs one).
    virtual QCoro::Task<bool> hasPin() = 0;
    virtual QCoro::Task<void> hideFolder(QString folderId) = 0;
    // Forgets a created folder (its files stay).
    virtual QCoro::Task<void> removeCreatedFolder(QString path) = 0;
    virtual QCoro::Task<void> createPlaylist(QString name) = 0;
    virtual QCoro::Task<void> renamePlaylist(QString id, QString name) = 0;
    virtual QCoro::Task<void> deletePlaylist(QString id) = 0;

    // ---- questions and messages; `context` is the asking screen ----
    // "Hide folder?" with "Cancel" and "Hide": true for "Hide".
    virtual QCoro::Task<bool> confirmHideFolder(QObject* context, QString folderName) = 0;
    // "Delete playlist" with "Keep" and "Delete": true for "Delete".
    virtual QCoro::Task<bool> confirmDeletePlaylist(QObject* context, QString name) = 0;
    // A snackbar, while the screen is still there.
    virtual void showMessage(QObject* context, QString text) = 0;
    // A snackbar that stays until dismissed or its action is taken.
    virtual void showLastingMessage(QString text, QString actionLabel,
                                    std::function<void()> action) = 0;

    // ---- the video actions ----
    virtual QList<SelectionControl> selectionActions(QObject* context, bool enabled,
                                                     SelectionCallbacks callbacks,
                                                     MediaAssetPtr single) = 0;
    // The ids deleted.
    virtual QCoro::Task<QStringList> confirmAndDeleteVideos(QObject* context, QStringList ids) = 0;
    // True when the ids went to a playlist.
    virtual QCoro::Task<bool> addToPlaylist(QObject* context, QStringList ids) = 0;
    virtual QCoro::Task<bool> moveOrCopyVideos(QObject* context, QStringList ids, bool move) = 0;
    virtual QCoro::Task<bool> renameVideo(QObject* context, MediaAssetPtr video) = 0;
    virtual QCoro::Task<void> shareVideos(QList<MediaAssetPtr> videos) = 0;
    virtual QCoro::Task<void> showVideoInfo(QObject* context, MediaAssetPtr video) = 0;
    // The relative path of the folder created, or none.
    virtual QCoro::Task<std::optional<QString>> promptNewFolder(QObject* context) = 0;
    // A playlist name, or none.
    virtual QCoro::Task<std::optional<QString>>
    promptPlaylistName(QObject* context, std::optional<QString> initial) = 0;

    // ---- time and platform ----
    virtual QDateTime now() = 0;
    // Completes after the delay (the update offer waits 4 seconds).
    virtual QCoro::Task<void> delay(std::chrono::milliseconds delay) = 0;
    // The desktop road (DesktopMedia::active).
    virtual bool desktopActive() = 0;
    // The environment holds "UI_TEST".
    virtual bool uiTest() = 0;

    // ---- files opened from outside ----
    // The item of the launch, handed out once.
    virtual QCoro::Task<std::optional<PlayItem>> takeLaunchMedia() = 0;
    // A launch item waits to be taken (without taking it).
    virtual bool launchPending() { return false; }
    // Completes once the launch item's page has shown its first picture, or after a time that
    // such a picture would have taken (an item that fails, a song).
    virtual QCoro::Task<void> launchPictureShown() { co_return; }
    // Delivers every item opened from now on to the listener until the returned subscription is
    // deleted; errors of the stream are ignored.
    virtual std::unique_ptr<QObject>
    subscribeOpened(std::function<void(const PlayItem&)> listener) = 0;
    // Records a network stream in the stream history, without waiting.
    virtual void recordStream(QString url, std::optional<QString> name) = 0;

    // ---- pages ----
    // Closes every page above the home.
    virtual void popToRoot() = 0;
    // True while no page covers the home.
    virtual bool homeIsTop() = 0;
    virtual QCoro::Task<void> playItems(QObject* context, QList<PlayItem> items, int index,
                                        PlayOptions options) = 0;
    virtual QCoro::Task<void> playVideos(QObject* context, QList<MediaAssetPtr> videos, int index,
                                         PlayOptions options) = 0;
    // Pushes the settings page; completes when it has closed.
    virtual QCoro::Task<void> openSettings() = 0;
    // Push the folder, playlist and recent pages; each completes when its page has closed.
    virtual QCoro::Task<void> openFolder(MediaFolderPtr folder) = 0;
    virtual QCoro::Task<void> openPlaylist(QString id, QString name,
                                           QList<MediaAssetPtr> videos) = 0;
    virtual QCoro::Task<void> openRecent(QList<MediaAssetPtr> videos, QSet<QString> hiddenIds) = 0;

    // ---- update offer ----
    // The automatic update check: an update to offer, or none.
    virtual QCoro::Task<std::optional<QVariant>> autoCheckUpdate() = 0;
    // Shows the update dialog for an update found at launch; completes when it has closed.
    virtual QCoro::Task<void> showUpdateDialog(QVariant update) = 0;
};
