#pragma once

// The home screen's environment in the application: the media library through LibraryService,
// the library stores, the shared view preferences, the desktop flag, the opened-files stream of
// IntentService, the window's pages through Navigator and the video actions. One shared
// instance; UI thread.
//
// Placeholders that later subsystems fill: the update check answers none (the settings
// subsystem's UpdateService), the settings page is a placeholder page, and the folder paths and
// created folders of the phone road's file operations (not built yet) are empty, as the
// desktop's created-folders store always is.

#include "app/library/library_screen_environment.h"

class AppLibraryEnvironment final : public LibraryScreenEnvironment {
public:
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
    QCoro::Task<QSet<QString>> hiddenAssetIds(QList<MediaFolderPtr> folders,
                                              QSet<QString> hiddenFolderIds) override;
    QCoro::Task<QHash<QString, QString>> folderPaths(QList<MediaFolderPtr> folders) override;
    QCoro::Task<QStringList> createdFolders() override;
    QStringList sortOrderLabels() override;
    void sort(LibrarySortOrder order, QList<MediaAssetPtr>& list, const Sizes& sizes) override;

    QCoro::Task<bool> listMode() override;
    QCoro::Task<int> gridColumns() override;
    QCoro::Task<void> saveListMode(bool on) override;
    QCoro::Task<void> saveGridColumns(int columns) override;
    QCoro::Task<void> saveSortOrder(LibrarySortOrder order) override;
    QCoro::Task<bool> toggleFavorite(QString id) override;

    QDateTime now() override;
    QCoro::Task<void> delay(std::chrono::milliseconds delay) override;
    bool desktopActive() override;
    bool uiTest() override;

    QCoro::Task<std::optional<PlayItem>> takeLaunchMedia() override;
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

    QCoro::Task<std::optional<QVariant>> autoCheckUpdate() override;
    QCoro::Task<void> showUpdateDialog(QVariant update) override;
};
