#pragma once

// The state of the home screen (LibraryScreen.qml), which frames the whole application: the
// section shown (Video, Music, Network, Me) and the sections built so far, the back order, the
// loaded video library with its derived lists, the Videos tab (summary line, "Continue
// watching", NEW marks, search, sort, grid or list), the selection that the video tabs share,
// the reload when the window becomes active again, the files opened from outside and the update
// offer after start.
//
// Library loads may overlap (start, window activation, pull to refresh, return from a page);
// each takes a generation when it starts and applies its results only while it is still the
// latest one started, so an older load that finishes last never overwrites newer data. A first
// load that fails shows the Videos tab's empty state with its "Refresh" action instead of an
// endless skeleton.
//
// Owns: the transient screen state, the two video list models and the subscription to opened
// items. Reaches everything else through its LibraryScreenEnvironment. After each wait its
// coroutines check that the state still exists before they touch it. UI thread.

#include "app/library/library_lists.h"
#include "app/library/library_screen_environment.h"
#include "app/library/video_list_model.h"

#include "app/async/alive_guard.h"
#include "app/async/generation.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class LibraryScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(int sectionIndex READ sectionIndex NOTIFY changed FINAL)
    Q_PROPERTY(bool musicBuilt READ musicBuilt NOTIFY changed FINAL)
    Q_PROPERTY(bool networkBuilt READ networkBuilt NOTIFY changed FINAL)
    Q_PROPERTY(bool mayCloseHome READ mayCloseHome NOTIFY changed FINAL)
    Q_PROPERTY(int videoTab READ videoTab WRITE setVideoTab NOTIFY changed FINAL)

    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    Q_PROPERTY(bool permissionDenied READ permissionDenied NOTIFY changed FINAL)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed FINAL)

    Q_PROPERTY(bool listMode READ listMode NOTIFY changed FINAL)
    Q_PROPERTY(int gridColumns READ gridColumns NOTIFY changed FINAL)
    Q_PROPERTY(int sortOrder READ sortOrderIndex NOTIFY changed FINAL)

    Q_PROPERTY(bool searching READ searching NOTIFY changed FINAL)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed FINAL)
    Q_PROPERTY(bool hasQuery READ hasQuery NOTIFY changed FINAL)
    Q_PROPERTY(bool selecting READ selecting NOTIFY changed FINAL)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed FINAL)

    Q_PROPERTY(VideoListModel* videos READ videosModel CONSTANT FINAL)
    Q_PROPERTY(VideoListModel* continueWatching READ continueModel CONSTANT FINAL)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed FINAL)
    Q_PROPERTY(bool showContinueWatching READ showContinueWatching NOTIFY changed FINAL)

    Q_PROPERTY(int videoCount READ videoCount NOTIFY changed FINAL)
    Q_PROPERTY(double totalBytes READ totalBytesForQml NOTIFY changed FINAL)
    Q_PROPERTY(int playlistCount READ playlistCount NOTIFY changed FINAL)
    Q_PROPERTY(int favoriteCount READ favoriteCount NOTIFY changed FINAL)

public:
    // How long after the last reload on resume a window activation reloads again (strictly
    // more than this).
    static constexpr qint64 kResumeReloadMs = 15000;
    static constexpr std::chrono::milliseconds kUpdateOfferDelay{4000};

    // The application's environment.
    explicit LibraryScreenState(QObject* parent = nullptr);
    explicit LibraryScreenState(std::shared_ptr<LibraryScreenEnvironment> environment,
                                QObject* parent = nullptr);
    ~LibraryScreenState() override;

    // The creation sequence: view settings, first load, lifecycle, opened files, update offer.
    // QML runs it when the component is complete; tests call it.
    Q_INVOKABLE void start();

    // ---- frame ----
    int sectionIndex() const { return m_sectionIndex; }
    bool sectionVisited(int section) const { return m_visitedSections.contains(section); }
    bool musicBuilt() const { return sectionVisited(1); }
    bool networkBuilt() const { return sectionVisited(2); }
    // True when back may close the home route: section 0 with no search and no selection.
    bool mayCloseHome() const;
    int videoTab() const { return m_videoTab; }
    void setVideoTab(int tab);

    // Shows the section; closes an open search first. The same section changes nothing.
    Q_INVOKABLE void openSection(int section);
    // The back order; false when nothing applied (the home route may close).
    Q_INVOKABLE bool handleBack();
    // The music section's state, whose handleBack() (a bool invokable) the back order asks.
    Q_INVOKABLE void setMusicTab(QObject* musicTab);
    // Pushes the settings page and reloads the library when it has closed.
    Q_INVOKABLE void openSettings();
    QCoro::Task<void> openSettingsTask();

    // The window became active again.
    Q_INVOKABLE void applicationResumed();

    // ---- library ----
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool permissionDenied() const { return m_permissionDenied; }
    bool refreshing() const { return m_refreshing > 0; }

    // Reloads everything; the latest started load applies.
    QCoro::Task<void> loadLibrary();
    // loadLibrary without waiting (the callbacks of the other sections and "Check again").
    Q_INVOKABLE void reloadLibrary();
    // loadLibrary for pull to refresh: `refreshing` holds until it has finished.
    Q_INVOKABLE void refresh();
    // Reloads the recent entries alone.
    QCoro::Task<void> refreshRecent();

    const QList<MediaAssetPtr>& videos() const { return m_videos; }
    const QList<MediaFolderPtr>& folders() const { return m_folders; }
    const QList<RecentEntry>& recents() const { return m_recents; }
    const QSet<QString>& hiddenAssetIds() const { return m_hiddenAssetIds; }
    const QSet<QString>& favoriteIds() const { return m_favoriteIds; }
    const QList<Playlist>& playlists() const { return m_playlists; }
    const LibraryLists::Sizes& sizes() const { return m_sizes; }
    const QStringList& emptyCreatedFolders() const { return m_emptyCreatedFolders; }

    // The derived lists, computed on first use after they were cleared.
    const QList<MediaAssetPtr>& visibleAllVideos();
    const QList<MediaAssetPtr>& favoriteVideos();
    const QList<ContinueWatchingItem>& continueWatchingItems();
    const QHash<QString, double>& progressById();
    const QSet<QString>& newIds();
    const QHash<QString, MediaAssetPtr>& assetsById();

    // ---- view settings ----
    bool listMode() const { return m_listMode; }
    int gridColumns() const { return m_gridColumns; }
    LibrarySortOrder sortOrder() const { return m_sortOrder; }
    int sortOrderIndex() const { return static_cast<int>(m_sortOrder); }

    // The labels of the sort orders, in LibrarySortOrder's order.
    Q_INVOKABLE QStringList sortOrderLabels() const;
    Q_INVOKABLE void toggleListMode();
    // An order by its index in LibrarySortOrder; re-sorts and stores it.
    Q_INVOKABLE void chooseSortOrder(int order);
    Q_INVOKABLE void chooseGridColumns(int columns);

    // ---- search ----
    bool searching() const { return m_searching; }
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // The search text trimmed and lower-cased.
    QString query() const { return LibraryLists::query(m_searchText); }
    bool hasQuery() const { return !query().isEmpty(); }
    // Opens or closes the search field; closing empties the text.
    Q_INVOKABLE void toggleSearch();

    // ---- selection ----
    bool selecting() const { return m_selecting; }
    int selectedCount() const { return static_cast<int>(m_selected.size()); }
    const QStringList& selected() const { return m_selected; }
    void enterSelection(const QString& id);
    void toggleSelected(const QString& id);
    Q_INVOKABLE void exitSelection();

    // ---- Videos tab ----
    VideoListModel* videosModel() { return &m_videosModel; }
    VideoListModel* continueModel() { return &m_continueModel; }
    // The summary line, "" without sizes.
    QString summaryText();
    bool showContinueWatching();

    // A tap or long press on a row of the Videos tab, the star of a row, a tile of "Continue
    // watching".
    Q_INVOKABLE void tapVideo(int row);
    Q_INVOKABLE void longPressVideo(int row);
    Q_INVOKABLE void toggleFavoriteAt(int row);
    Q_INVOKABLE void openContinue(int row);

    // Plays the list from the index, then refreshes the recents.
    QCoro::Task<void> openVideo(QList<MediaAssetPtr> list, int index, QString heroPrefix);
    QCoro::Task<void> toggleFavorite(MediaAssetPtr video);

    // ---- the "Me" section's figures ----
    int videoCount() const { return static_cast<int>(m_videos.size()); }
    qint64 totalBytes() const { return LibraryLists::totalSize(m_videos, m_sizes); }
    double totalBytesForQml() const { return static_cast<double>(totalBytes()); }
    int playlistCount() const { return static_cast<int>(m_playlists.size()); }
    int favoriteCount() { return static_cast<int>(favoriteVideos().size()); }

    // ---- files opened from outside and the update offer ----
    QCoro::Task<void> playLaunchMedia();
    void playOpened(const PlayItem& item);
    QCoro::Task<void> offerUpdate();

    // The environment of states made by QML (tests and benchmarks); null restores the
    // application's.
    static void setDefaultEnvironmentForTesting(std::shared_ptr<LibraryScreenEnvironment> env);

    // QQmlParserStatus
    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();

private:
    struct Loaded;

    void listenForOpenWith();
    void applyLoaded(Loaded loaded);
    // Clears the six derived lists.
    void invalidateLists();
    // Hands the derived lists to the models and tells the view.
    void publish();

    std::shared_ptr<LibraryScreenEnvironment> m_env;
    bool m_started = false;

    int m_sectionIndex = 0;
    QSet<int> m_visitedSections{0};
    QPointer<QObject> m_musicTab;
    int m_videoTab = 0;

    bool m_loading = true;
    bool m_loaded = false;
    bool m_permissionDenied = false;
    int m_refreshing = 0;

    QList<MediaAssetPtr> m_videos;
    QList<MediaFolderPtr> m_folders;
    QStringList m_emptyCreatedFolders;
    QList<RecentEntry> m_recents;
    QSet<QString> m_hiddenFolderIds;
    QSet<QString> m_hiddenAssetIds;
    QSet<QString> m_favoriteIds;
    QList<Playlist> m_playlists;
    LibraryLists::Sizes m_sizes;

    bool m_listMode = false;
    int m_gridColumns = 0;
    LibrarySortOrder m_sortOrder = LibrarySortOrder::dateNewest;

    QString m_searchText;
    bool m_searching = false;
    bool m_selecting = false;
    QStringList m_selected;

    std::optional<QList<MediaAssetPtr>> m_visibleAll;
    std::optional<QList<MediaAssetPtr>> m_favoriteVideos;
    std::optional<QList<ContinueWatchingItem>> m_continueWatching;
    std::optional<QHash<QString, double>> m_progressById;
    std::optional<QSet<QString>> m_newIds;
    std::optional<QHash<QString, MediaAssetPtr>> m_assetsById;

    QDateTime m_lastResumeReload;
    std::unique_ptr<QObject> m_openedSubscription;
    async::Generation m_loads;

    VideoListModel m_videosModel;
    VideoListModel m_continueModel;

    // Last: it dies first, so a coroutine resumed during destruction sees the state as gone.
    async::AliveGuard m_alive;
};
