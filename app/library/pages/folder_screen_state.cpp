/*
 * Loads one folder and turns it into the rows on the page. load() reads the videos and stored
 * preferences through the environment into m_library, and publish() filters and sorts them, hands
 * rows and marks to the model, updates the selection bar and emits changed. An action that alters
 * the videos, query or order calls publish(true), which drops the cached sorted list, while one
 * that alters only marks calls publish(false). The first load needs both a folder and
 * componentComplete, in either order. Coroutines take an alive token before their first wait and
 * check it before touching members again.
 */
#include "app/library/pages/folder_screen_state.h"

#include "app/async/detach.h"
#include "app/library/grid/video_grid.h"
#include "app/library/home/app_library_environment.h"

namespace {
// Returned by reference so that the setter can replace the pointer itself. While it is null, the
// QML constructor falls back to the shared application environment.
std::shared_ptr<LibraryScreenEnvironment>& defaultEnvironment() {
    static std::shared_ptr<LibraryScreenEnvironment> environment;
    return environment;
}
} // namespace

void FolderScreenState::setDefaultEnvironmentForTesting(
    std::shared_ptr<LibraryScreenEnvironment> env) {
    defaultEnvironment() = std::move(env);
}

FolderScreenState::FolderScreenState(QObject* parent)
    : FolderScreenState(
          defaultEnvironment() ? defaultEnvironment() : AppLibraryEnvironment::shared(), parent) {}

FolderScreenState::FolderScreenState(std::shared_ptr<LibraryScreenEnvironment> environment,
                                     QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_selectionBar(*this, this) {
    m_model.setHeroPrefix(QStringLiteral("folder"));
}

FolderScreenState::~FolderScreenState() = default;

// A null route clears the folder; setFolder then emits changed but starts no load.
void FolderScreenState::setRoute(FolderRoute* route) {
    if (route == m_route) {
        return;
    }
    m_route = route;
    setFolder(route ? route->folder() : nullptr);
}

// Before componentComplete this only stores the folder, so a route bound while QML is still
// creating the page causes one load instead of two.
void FolderScreenState::setFolder(MediaFolderPtr folder) {
    m_folder = std::move(folder);
    Q_EMIT changed();
    if (m_completed && m_folder) {
        reload();
    }
}

void FolderScreenState::componentComplete() {
    m_completed = true;
    if (m_folder) {
        reload();
    }
}

void FolderScreenState::reload() {
    async::detach(load(), QStringLiteral("folder load"));
}

// Both callbacks capture this. The second runs when the pull starts and again when it ends, and
// the token keeps that last call from reaching a destroyed state.
void FolderScreenState::refresh() {
    m_refresh.start([this] { return load(); }, [this] { Q_EMIT changed(); }, m_alive.token(),
                    QStringLiteral("folder refresh"));
}

// Members are written only after the last wait, behind a single check, so a load that was
// overtaken or outlived the page leaves nothing half applied. If a second load starts while the
// first is waiting, the first returns at that check even when it finishes last.
QCoro::Task<void> FolderScreenState::load() {
    if (!m_folder) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    const quint64 generation = m_loads.next();
    // The copy in the coroutine frame keeps the environment alive through the waits, even if this
    // state is destroyed meanwhile.
    auto env = m_env;
    // Started together (each runs until its first wait), then awaited in turn.
    auto videosTask = env->folderVideos(m_folder);
    auto favoritesTask = env->favoriteIds();
    auto sortTask = env->sortOrder();
    auto listModeTask = env->listMode();
    auto sizesTask = env->videoSizes();
    auto recentsTask = env->recents();
    auto columnsTask = env->gridColumns();
    QList<MediaAssetPtr> videos = co_await videosTask;
    QSet<QString> favorites = co_await favoritesTask;
    const LibrarySortOrder order = co_await sortTask;
    const bool listMode = co_await listModeTask;
    LibraryLists::Sizes sizes = co_await sizesTask;
    const QList<RecentEntry> recents = co_await recentsTask;
    const int columns = co_await columnsTask;
    if (!alive.alive() || !m_loads.isCurrent(generation)) {
        co_return;
    }
    m_gridColumns = columns;
    m_library.sizes = std::move(sizes);
    m_library.videos = std::move(videos);
    m_library.favoriteIds = std::move(favorites);
    m_library.sortOrder = order;
    m_listMode = listMode;
    m_progress = LibraryLists::progressById(recents);
    m_loading = false;
    // Selected videos may have left the folder since the last load. This has to come before
    // publish(), which passes the selected ids to the model and updates the bar.
    m_selection.keepOnlyVideos(m_library.videos);
    // The id map was built from the previous videos, and publish(true) drops only the sorted list,
    // so the map is dropped here.
    m_byId.reset();
    publish(true);
}

// Filters and sorts on the first call after a reset, then returns the cached list. The reference
// points into m_sorted, so it is valid only until the next publish(true).
const QList<MediaAssetPtr>& FolderScreenState::visibleVideos() {
    if (!m_sorted) {
        const QString query = m_search.query();
        QList<MediaAssetPtr> list;
        for (const MediaAssetPtr& video : m_library.videos) {
            if (LibraryLists::matches(query, video->title)) {
                list.append(video);
            }
        }
        m_env->sort(m_library.sortOrder, list, m_library.sizes);
        m_sorted = std::move(list);
    }
    return *m_sorted;
}

// Built from all the folder's videos, not just those matching the search, so an id can still be
// resolved while the search hides its video.
const QHash<QString, MediaAssetPtr>& FolderScreenState::assetsById() {
    if (!m_byId) {
        m_byId = LibraryLists::assetsById(m_library.videos);
    }
    return *m_byId;
}

void FolderScreenState::publish(bool viewChanged) {
    if (viewChanged) {
        m_sorted.reset();
    }
    const QList<MediaAssetPtr>& shown = visibleVideos();
    // An unchanged list is not set again, so a favourite or selection change updates the marks and
    // leaves the rows alone.
    if (m_model.videos() != shown) {
        m_model.setVideos(shown);
    }
    m_model.setProgress(m_progress);
    m_model.setSizes(m_library.sizes);
    m_model.setFavoriteIds(m_library.favoriteIds);
    m_model.setSelectedIds(m_selection.idSet());
    m_selectionBar.update();
    Q_EMIT changed();
}

// ---- controls ----

void FolderScreenState::tapVideo(int row) {
    const MediaAssetPtr video = m_model.videoAt(row);
    if (!video) {
        return;
    }
    // True means the selection used up the tap, so nothing is played.
    if (!toggleWhileSelecting(video->id)) {
        async::detach(openVideo(row), QStringLiteral("folder play"));
    }
}

void FolderScreenState::longPressVideo(int row) {
    const MediaAssetPtr video = m_model.videoAt(row);
    if (!video) {
        return;
    }
    longPressSelect(video->id);
}

void FolderScreenState::toggleFavoriteAt(int row) {
    if (MediaAssetPtr video = m_model.videoAt(row)) {
        flipFavorite(std::move(video));
    }
}

QCoro::Task<void> FolderScreenState::openVideo(int row) {
    // A copy of the rows in their filtered and sorted order; a load that changes the model during
    // playback does not alter it.
    const QList<MediaAssetPtr> list = m_model.videos();
    if (row < 0 || row >= list.size()) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    PlayOptions options;
    // The prefix has to equal the one given to the model in the constructor, so that the tag
    // belongs to the tapped row.
    options.heroTag = VideoGrid::heroTagFor(QStringLiteral("folder"), *list.at(row));
    auto playing = env->playVideos(this, list, row, std::move(options));
    co_await playing;
    // The progress bars and the list follow what happened in the player.
    if (alive.alive()) {
        co_await load();
    }
}

// Plays from the page's own rows, not from the list passed in, which serves only to find the
// video. With list [C], index 0 and rows [A, B, C], row is 2 and the player gets all three rows,
// starting at C. An index outside the list gives a null entry, which matches no row, so nothing
// starts.
void FolderScreenState::startVideo(QList<MediaAssetPtr> list, int index, QString heroPrefix) {
    Q_UNUSED(heroPrefix);
    const int row = static_cast<int>(m_model.videos().indexOf(list.value(index)));
    if (row >= 0) {
        async::detach(openVideo(row), QStringLiteral("folder play"));
    }
}

void FolderScreenState::flipFavorite(MediaAssetPtr video) {
    // The lambda captures nothing because its object dies at the end of this statement while the
    // coroutine may still be waiting. Parameters are copied into the coroutine frame, so they
    // survive the wait.
    async::detach(
        [](FolderScreenState* self, async::AliveToken alive,
           std::shared_ptr<LibraryScreenEnvironment> env, QString id) -> QCoro::Task<void> {
            auto toggling = env->toggleFavorite(id);
            const bool now = co_await toggling;
            if (!alive.alive()) {
                co_return;
            }
            // The set follows the state the store reports after toggling, not a local guess.
            if (now) {
                self->m_library.favoriteIds.insert(id);
            } else {
                self->m_library.favoriteIds.remove(id);
            }
            self->publish(false);
        }(this, m_alive.token(), m_env, video->id),
        QStringLiteral("folder favourite"));
}

// The view switches at once; the save runs detached and nothing waits for it.
void FolderScreenState::toggleListMode() {
    m_listMode = !m_listMode;
    Q_EMIT changed();
    async::detach(m_env->saveListMode(m_listMode), QStringLiteral("folder list mode save"));
}

void FolderScreenState::pickSortOrder() {
    async::detach(pickSortOrderTask(), QStringLiteral("folder sort picker"));
}

// The new order is shown before it is saved. The save uses only locals and no member is touched
// after it, so it needs no second alive check. No choice leaves the order as it was and stores
// nothing.
QCoro::Task<void> FolderScreenState::pickSortOrderTask() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    auto picking = env->pickSortOrder(this, m_library.sortOrder);
    const std::optional<LibrarySortOrder> chosen = co_await picking;
    if (!chosen || !alive.alive()) {
        co_return;
    }
    m_library.sortOrder = *chosen;
    publish(true);
    auto saving = env->saveSortOrder(*chosen);
    co_await saving;
}

void FolderScreenState::pickGridColumns() {
    async::detach(pickGridColumnsTask(), QStringLiteral("folder columns picker"));
}

// The column count affects neither the rows nor their marks, so changed is enough and publish() is
// not needed.
QCoro::Task<void> FolderScreenState::pickGridColumnsTask() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    auto picking = env->pickGridColumns(this, m_gridColumns);
    const std::optional<int> chosen = co_await picking;
    if (!chosen || !alive.alive()) {
        co_return;
    }
    m_gridColumns = *chosen;
    Q_EMIT changed();
    auto saving = env->saveGridColumns(*chosen);
    co_await saving;
}

QCoro::Task<void> FolderScreenState::reloadViewSettings() {
    co_await load();
}

// Opening only emits changed. Closing rebuilds the list, because the rows may still be filtered by
// the query.
void FolderScreenState::toggleSearch() {
    if (!m_search.searching()) {
        m_search.open();
        Q_EMIT changed();
        return;
    }
    m_search.close();
    publish(true);
}

void FolderScreenState::setSearchText(const QString& text) {
    if (m_search.setText(text)) {
        publish(true);
    }
}

// One call undoes one step: with a selection made inside a search, the first ends the selection,
// the second closes the search, and the third returns false.
bool FolderScreenState::handleBack() {
    if (selecting()) {
        exitSelection();
        return true;
    }
    if (searching()) {
        toggleSearch();
        return true;
    }
    return false;
}

// ---- selection ----

void FolderScreenState::enterSelection(const QString& id) {
    // Selecting never filters or reorders rows, so this method and the three below pass false and
    // keep the sorted list.
    m_selection.add(id);
    publish(false);
}

void FolderScreenState::toggleSelected(const QString& id) {
    m_selection.toggle(id);
    publish(false);
}

void FolderScreenState::selectAll(const QStringList& ids) {
    m_selection.addAll(ids);
    publish(false);
}

void FolderScreenState::exitSelection() {
    m_selection.clear();
    publish(false);
}
