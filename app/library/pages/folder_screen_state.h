#pragma once

// The state of the folder page (FolderScreen.qml): the videos of one library folder with the
// home screen's ways of looking at them, over the same stored preferences (sort order, grid or
// list, grid columns), a search, favourites, watched progress and a selection whose bar is the
// home's (SelectionBarState, reached through this state as its HomeTabHost).
//
// Loads run when the page is first shown, after the player closed, after a change made by a
// selection action, and on pull to refresh; they may overlap, and each takes an
// async::Generation so that only the latest started applies. Back ends the selection, then
// closes the search, then leaves.
//
// Owns: the loaded folder (as a LibrarySnapshot), the search, the selection, the sorted view and
// its model, the selection bar. Reaches everything else through its LibraryScreenEnvironment.
// After each wait its coroutines check that the state still exists. UI thread.

#include "app/library/grid/video_list_model.h"
#include "app/library/home/home_tab_host.h"
#include "app/library/home/library_lists.h"
#include "app/library/home/library_screen_environment.h"
#include "app/library/home/library_search.h"
#include "app/library/home/library_selection.h"
#include "app/library/home/library_snapshot.h"
#include "app/library/home/selection_bar_state.h"
#include "app/library/pages/folder_route.h"
#include "app/library/pages/pull_refresh.h"

#include "app/async/alive_guard.h"
#include "app/async/generation.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class FolderScreenState : public QObject, public QQmlParserStatus, public HomeTabHost {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(FolderRoute* route READ route WRITE setRoute NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name NOTIFY changed FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed FINAL)
    Q_PROPERTY(bool listMode READ listMode NOTIFY changed FINAL)
    Q_PROPERTY(int gridColumns READ gridColumns NOTIFY changed FINAL)
    Q_PROPERTY(bool searching READ searching NOTIFY changed FINAL)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed FINAL)
    Q_PROPERTY(bool hasQuery READ hasQuery NOTIFY changed FINAL)
    Q_PROPERTY(bool selecting READ selecting NOTIFY changed FINAL)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed FINAL)
    Q_PROPERTY(VideoListModel* videos READ videosModel CONSTANT FINAL)
    Q_PROPERTY(SelectionBarState* selectionBar READ selectionBar CONSTANT FINAL)

public:
    explicit FolderScreenState(QObject* parent = nullptr);
    explicit FolderScreenState(std::shared_ptr<LibraryScreenEnvironment> environment,
                               QObject* parent = nullptr);
    ~FolderScreenState() override;

    FolderRoute* route() const { return m_route; }
    void setRoute(FolderRoute* route);
    // The folder given directly (tests).
    void setFolder(MediaFolderPtr folder);
    QString name() const { return m_folder ? m_folder->name : QString(); }

    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refresh.active(); }
    bool listMode() const { return m_listMode; }
    int gridColumns() const { return m_gridColumns; }
    LibrarySortOrder sortOrder() const { return m_library.sortOrder; }
    const QHash<QString, double>& progress() const { return m_progress; }

    // Loads the folder's videos and the stores; only the latest started load applies.
    QCoro::Task<void> load();
    Q_INVOKABLE void reload();
    // load for pull to refresh: `refreshing` holds until it has finished.
    Q_INVOKABLE void refresh();

    // ---- what the controls run ----
    Q_INVOKABLE void tapVideo(int row);
    Q_INVOKABLE void longPressVideo(int row);
    Q_INVOKABLE void toggleFavoriteAt(int row);
    Q_INVOKABLE void toggleListMode();
    Q_INVOKABLE void pickSortOrder();
    Q_INVOKABLE void pickGridColumns();
    QCoro::Task<void> pickSortOrderTask();
    QCoro::Task<void> pickGridColumnsTask();
    Q_INVOKABLE void toggleSearch();
    bool searching() const { return m_search.searching(); }
    const QString& searchText() const { return m_search.text(); }
    void setSearchText(const QString& text);
    bool hasQuery() const { return m_search.hasQuery(); }
    // The back order: true when it ended the selection or closed the search.
    Q_INVOKABLE bool handleBack();
    QCoro::Task<void> openVideo(int row);

    VideoListModel* videosModel() { return &m_model; }
    SelectionBarState* selectionBar() { return &m_selectionBar; }
    int selectedCount() const { return m_selection.count(); }

    // The environment of states made by QML (tests); null restores the application's.
    static void setDefaultEnvironmentForTesting(std::shared_ptr<LibraryScreenEnvironment> env);

    // QQmlParserStatus
    void classBegin() override {}
    void componentComplete() override;

    // HomeTabHost
    std::shared_ptr<LibraryScreenEnvironment> environment() override { return m_env; }
    const LibrarySnapshot& library() const override { return m_library; }
    QString query() const override { return m_search.query(); }
    const QList<MediaAssetPtr>& visibleVideos() override;
    const QList<MediaAssetPtr>& favoriteVideos() override { return visibleVideos(); }
    const QHash<QString, MediaAssetPtr>& assetsById() override;
    const QHash<QString, double>& progressById() override { return m_progress; }
    int videoTab() const override { return 0; }
    bool selecting() const override { return m_selection.active(); }
    const QStringList& selectedIds() const override { return m_selection.ids(); }
    void enterSelection(const QString& id) override;
    void toggleSelected(const QString& id) override;
    void selectAll(const QStringList& ids) override;
    Q_INVOKABLE void exitSelection() override;
    QCoro::Task<void> loadLibrary() override { return load(); }
    QCoro::Task<void> reloadViewSettings() override;
    void openSettings() override {}
    void startVideo(QList<MediaAssetPtr> list, int index, QString heroPrefix) override;
    void flipFavorite(MediaAssetPtr video) override;

Q_SIGNALS:
    void changed();

private:
    // Drops the sorted view and hands the lists and marks to the model and the bar.
    void publish(bool viewChanged);

    std::shared_ptr<LibraryScreenEnvironment> m_env;
    QPointer<FolderRoute> m_route;
    MediaFolderPtr m_folder;
    bool m_completed = false;

    bool m_loading = true;
    PullRefresh m_refresh;
    LibrarySnapshot m_library;
    QHash<QString, double> m_progress;
    bool m_listMode = false;
    int m_gridColumns = 0;
    LibrarySearch m_search;
    LibrarySelection m_selection;
    std::optional<QList<MediaAssetPtr>> m_sorted;
    std::optional<QHash<QString, MediaAssetPtr>> m_byId;
    async::Generation m_loads;

    VideoListModel m_model;
    SelectionBarState m_selectionBar;

    // Last: it dies first, so a coroutine resumed during destruction sees the state as gone.
    async::AliveGuard m_alive;
};
