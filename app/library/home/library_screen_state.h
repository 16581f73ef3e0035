#pragma once

// The state of the home screen (LibraryScreen.qml), which frames the whole application. It wires
// its parts and holds what they share: the frame (HomeSections: the section shown, the sections
// built, the back order), the loaded library (LibraryLoader and its LibrarySnapshot) with its
// derived lists (LibraryDerivedLists), the search (LibrarySearch), the selection that the video
// tabs share (LibrarySelection) and the view settings; the Videos tab itself (summary line,
// "Continue watching", NEW marks, grid or list); the Folders, Playlists and Favorites tabs and the
// selection bar, each a state of its own that reaches the screen as its HomeTabHost; the reload
// when the window becomes active again, the files opened from outside and the update offer.
//
// Library loads may overlap; only the latest one started applies (LibraryLoader). A first load
// that fails shows the Videos tab's empty state with its "Refresh" action instead of an endless
// skeleton. A favourite flipped while a load runs makes that load stale and starts another, so
// the older store contents it may have read never come back.
//
// Owns: the transient screen state, the tab states and their models, the two Videos tab models
// and the subscription to opened items. Reaches everything else through its
// LibraryScreenEnvironment. After each wait its coroutines check that the state still exists
// before they touch it. UI thread.

#include "app/library/grid/video_list_model.h"
#include "app/library/home/favorites_tab_state.h"
#include "app/library/home/folders_tab_state.h"
#include "app/library/home/home_sections.h"
#include "app/library/home/home_tab_host.h"
#include "app/library/home/library_derived_lists.h"
#include "app/library/home/library_lists.h"
#include "app/library/home/library_loader.h"
#include "app/library/home/library_screen_environment.h"
#include "app/library/home/library_search.h"
#include "app/library/home/library_selection.h"
#include "app/library/home/playlists_tab_state.h"
#include "app/library/home/selection_bar_state.h"
#include "app/library/pages/pull_refresh.h"

#include "app/async/alive_guard.h"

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

class LibraryScreenState : public QObject, public QQmlParserStatus, public HomeTabHost {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(bool contentShown READ contentShown NOTIFY changed FINAL)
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
    // The floating button: NoButton, NewFolderButton or NewPlaylistButton.
    Q_PROPERTY(int newButton READ newButtonIndex NOTIFY changed FINAL)

    Q_PROPERTY(VideoListModel* videos READ videosModel CONSTANT FINAL)
    Q_PROPERTY(VideoListModel* continueWatching READ continueModel CONSTANT FINAL)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed FINAL)
    Q_PROPERTY(bool showContinueWatching READ showContinueWatching NOTIFY changed FINAL)
    Q_PROPERTY(FoldersTabState* foldersTab READ foldersTab CONSTANT FINAL)
    Q_PROPERTY(PlaylistsTabState* playlistsTab READ playlistsTab CONSTANT FINAL)
    Q_PROPERTY(FavoritesTabState* favoritesTab READ favoritesTab CONSTANT FINAL)
    Q_PROPERTY(SelectionBarState* selectionBar READ selectionBar CONSTANT FINAL)

    Q_PROPERTY(int videoCount READ videoCount NOTIFY changed FINAL)
    Q_PROPERTY(double totalBytes READ totalBytesForQml NOTIFY changed FINAL)
    Q_PROPERTY(int playlistCount READ playlistCount NOTIFY changed FINAL)
    Q_PROPERTY(int favoriteCount READ favoriteCount NOTIFY changed FINAL)

public:
    // How long after the last reload on resume a window activation reloads again (strictly
    // more than this).
    static constexpr qint64 kResumeReloadMs = 15000;
    static constexpr std::chrono::milliseconds kUpdateOfferDelay{4000};

    enum class NewButton { None = 0, NewFolder = 1, NewPlaylist = 2 };

    // The application's environment.
    explicit LibraryScreenState(QObject* parent = nullptr);
    explicit LibraryScreenState(std::shared_ptr<LibraryScreenEnvironment> environment,
                                QObject* parent = nullptr);
    ~LibraryScreenState() override;

    // The creation sequence: view settings, first load, lifecycle, opened files, update offer.
    // QML runs it when the component is complete; tests call it.
    Q_INVOKABLE void start();

    // Whether the screen's content (sections, bars) is built. A launch with a file builds it,
    // and loads the library, only once the launch item has shown its first picture or its page
    // has closed, so that picture comes first; otherwise from the start.
    bool contentShown() const { return m_contentShown; }

    // ---- frame ----
    int sectionIndex() const { return m_sections.index(); }
    bool sectionVisited(int section) const { return m_sections.visited(section); }
    bool musicBuilt() const { return sectionVisited(1); }
    bool networkBuilt() const { return sectionVisited(2); }
    // True when back may close the home route: section 0 with no search and no selection.
    bool mayCloseHome() const;
    int videoTab() const override { return m_videoTab; }
    void setVideoTab(int tab);

    // Shows the section; closes an open search first. The same section changes nothing.
    Q_INVOKABLE void openSection(int section);
    // The back order; false when nothing applied (the home route may close).
    Q_INVOKABLE bool handleBack();
    // The music section's state, whose handleBack() (a bool invokable) the back order asks.
    Q_INVOKABLE void setMusicTab(QObject* musicTab);
    // Pushes the settings page and reloads the library when it has closed.
    Q_INVOKABLE void openSettings() override;
    QCoro::Task<void> openSettingsTask();
    // Pushes the recent page and refreshes the recent entries when it has closed.
    Q_INVOKABLE void openRecent();
    QCoro::Task<void> openRecentTask();

    // The window became active again.
    Q_INVOKABLE void applicationResumed();

    // ---- library ----
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool permissionDenied() const { return m_permissionDenied; }
    bool refreshing() const { return m_refresh.active(); }

    // Reloads everything; the latest started load applies.
    QCoro::Task<void> loadLibrary() override;
    // loadLibrary without waiting (the callbacks of the other sections and "Check again").
    Q_INVOKABLE void reloadLibrary();
    // loadLibrary for pull to refresh: `refreshing` holds until it has finished.
    Q_INVOKABLE void refresh();
    // Reloads the recent entries alone.
    QCoro::Task<void> refreshRecent();

    const LibrarySnapshot& library() const override { return m_library; }
    const QList<MediaAssetPtr>& videos() const { return m_library.videos; }
    const QList<MediaFolderPtr>& folders() const { return m_library.folders; }
    const QList<RecentEntry>& recents() const { return m_library.recents; }
    const QSet<QString>& hiddenAssetIds() const { return m_library.hiddenAssetIds; }
    const QSet<QString>& favoriteIds() const { return m_library.favoriteIds; }
    const QList<Playlist>& playlists() const { return m_library.playlists; }
    const LibraryLists::Sizes& sizes() const { return m_library.sizes; }
    const QStringList& emptyCreatedFolders() const { return m_library.emptyCreatedFolders; }

    // The derived lists, computed on first use after they were cleared.
    const QList<MediaAssetPtr>& visibleAllVideos();
    const QList<MediaAssetPtr>& favoriteVideos() override;
    const QList<ContinueWatchingItem>& continueWatchingItems();
    const QHash<QString, double>& progressById() override;
    const QSet<QString>& newIds();
    const QHash<QString, MediaAssetPtr>& assetsById() override;

    // ---- view settings ----
    bool listMode() const { return m_listMode; }
    int gridColumns() const { return m_gridColumns; }
    LibrarySortOrder sortOrder() const { return m_library.sortOrder; }
    int sortOrderIndex() const { return static_cast<int>(m_library.sortOrder); }

    // The labels of the sort orders, in LibrarySortOrder's order.
    Q_INVOKABLE QStringList sortOrderLabels() const;
    Q_INVOKABLE void toggleListMode();
    // An order by its index in LibrarySortOrder; re-sorts and stores it.
    Q_INVOKABLE void chooseSortOrder(int order);
    Q_INVOKABLE void chooseGridColumns(int columns);
    // The sort and column pickers; a choice is applied as by the two above.
    Q_INVOKABLE void pickSortOrder();
    Q_INVOKABLE void pickGridColumns();
    // Reads list mode and grid columns again (the folder screen shares and may change them).
    QCoro::Task<void> reloadViewSettings() override;

    // ---- search ----
    bool searching() const { return m_search.searching(); }
    const QString& searchText() const { return m_search.text(); }
    void setSearchText(const QString& text);
    // The search text trimmed and lower-cased.
    QString query() const override { return m_search.query(); }
    bool hasQuery() const { return m_search.hasQuery(); }
    // Opens or closes the search field; closing empties the text.
    Q_INVOKABLE void toggleSearch();

    // ---- selection ----
    bool selecting() const override { return m_selection.active(); }
    int selectedCount() const { return m_selection.count(); }
    const QStringList& selected() const { return m_selection.ids(); }
    const QStringList& selectedIds() const override { return m_selection.ids(); }
    void enterSelection(const QString& id) override;
    void toggleSelected(const QString& id) override;
    void selectAll(const QStringList& ids) override;
    Q_INVOKABLE void exitSelection() override;

    // ---- the floating button ----
    // Shown in section 0 after a load, outside search and selection, on Folders and Playlists.
    NewButton newButton() const;
    int newButtonIndex() const { return static_cast<int>(newButton()); }

    // ---- the tabs ----
    VideoListModel* videosModel() { return &m_videosModel; }
    VideoListModel* continueModel() { return &m_continueModel; }
    FoldersTabState* foldersTab() { return &m_foldersTab; }
    PlaylistsTabState* playlistsTab() { return &m_playlistsTab; }
    FavoritesTabState* favoritesTab() { return &m_favoritesTab; }
    SelectionBarState* selectionBar() { return &m_selectionBar; }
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
    int videoCount() const { return static_cast<int>(m_library.videos.size()); }
    qint64 totalBytes() const { return m_totalBytes; }
    double totalBytesForQml() const { return static_cast<double>(totalBytes()); }
    int playlistCount() const { return static_cast<int>(m_library.playlists.size()); }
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

    // HomeTabHost
    std::shared_ptr<LibraryScreenEnvironment> environment() override { return m_env; }
    const QList<MediaAssetPtr>& visibleVideos() override { return visibleAllVideos(); }
    void startVideo(QList<MediaAssetPtr> list, int index, QString heroPrefix) override;
    void flipFavorite(MediaAssetPtr video) override;

Q_SIGNALS:
    void changed();
    // The settings page opened by openSettings() has closed (the "Me" section reads its PIN
    // state again).
    void settingsClosed();

private:
    void listenForOpenWith();
    void showContent();
    // Plays an item opened from outside; completes when its page has closed.
    QCoro::Task<void> playOpenedItem(PlayItem item);
    QCoro::Task<void> showContentAfterLaunch();
    void applyLoaded(LibrarySnapshot loaded);
    // Hands the derived lists to the models and the tabs, and tells the view.
    void publish();

    std::shared_ptr<LibraryScreenEnvironment> m_env;
    bool m_started = false;
    bool m_contentShown = true;

    HomeSections m_sections;
    int m_videoTab = 0;

    bool m_loading = true;
    bool m_loaded = false;
    bool m_permissionDenied = false;
    PullRefresh m_refresh;

    LibrarySnapshot m_library;
    // The size of every video of the library, for the "Me" section.
    qint64 m_totalBytes = 0;
    LibraryLoader m_loader;
    LibraryDerivedLists m_lists;

    bool m_listMode = false;
    int m_gridColumns = 0;

    LibrarySearch m_search;
    LibrarySelection m_selection;

    QDateTime m_lastResumeReload;
    std::unique_ptr<QObject> m_openedSubscription;

    VideoListModel m_videosModel;
    VideoListModel m_continueModel;
    FoldersTabState m_foldersTab;
    PlaylistsTabState m_playlistsTab;
    FavoritesTabState m_favoritesTab;
    SelectionBarState m_selectionBar;

    // Last: it dies first, so a coroutine resumed during destruction sees the state as gone.
    async::AliveGuard m_alive;
};
