/*
 * Gathers the media library through an environment and turns it into the state the home screen
 * shows. start() reads the view settings, launches the first load and hooks up resuming, opened
 * files and the update offer. loadLibrary() collects its results in a Loaded value, applyLoaded()
 * swaps them in, and publish() fills the two video models from lists that are built on demand and
 * cached. Code that changes an input of those lists must drop the affected caches before it
 * publishes. Coroutines check an alive token after a wait before they touch the object again.
 */
#include "app/library/library_screen_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/app_library_environment.h"
#include "app/network/stream_history_store.h"
#include "app/library/format_bytes.h"
#include "app/library/video_grid.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QLoggingCategory>

#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcHome, "vexalune.home")

// Calls the music section's handleBack(): a C++ state answers a bool, a QML one a variant.
bool askMusicTab(QObject* musicTab) {
    const QMetaObject* meta = musicTab->metaObject();
    // Walks from the highest index down: Qt numbers inherited methods first, so the most derived
    // handleBack() is found before one it hides.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != "handleBack" || method.parameterCount() != 0) {
            continue;
        }
        // Q_RETURN_ARG has to name the method's real return type, hence the two branches. The call
        // is direct because a queued one cannot return a value. A failed call counts as not
        // handled.
        if (method.returnMetaType() == QMetaType::fromType<bool>()) {
            bool handled = false;
            return method.invoke(musicTab, Qt::DirectConnection, Q_RETURN_ARG(bool, handled)) &&
                   handled;
        }
        QVariant answer;
        return method.invoke(musicTab, Qt::DirectConnection, Q_RETURN_ARG(QVariant, answer)) &&
               answer.toBool();
    }
    return false;
}
} // namespace

// What one load gathered, applied in one state change.
struct LibraryScreenState::Loaded {
    // Holds only videos that are not hidden; recents is filtered the same way. loadLibrary() does
    // both before the value reaches applyLoaded().
    QList<MediaAssetPtr> videos;
    QList<MediaFolderPtr> folders;
    QList<RecentEntry> recents;
    QSet<QString> hiddenFolderIds;
    QSet<QString> hiddenAssetIds;
    QSet<QString> favoriteIds;
    QList<Playlist> playlists;
    LibraryLists::Sizes sizes;
    LibrarySortOrder sortOrder = LibrarySortOrder::dateNewest;
    QStringList emptyCreatedFolders;
};

namespace {
// Null unless a test has set it; the default constructor then falls back to the shared app
// environment. Being a function-local static, it is created on first use.
std::shared_ptr<LibraryScreenEnvironment>& defaultEnvironment() {
    static std::shared_ptr<LibraryScreenEnvironment> environment;
    return environment;
}
} // namespace

LibraryScreenState::LibraryScreenState(QObject* parent)
    : LibraryScreenState(defaultEnvironment() ? defaultEnvironment() : AppLibraryEnvironment::shared(),
                         parent) {}

void LibraryScreenState::setDefaultEnvironmentForTesting(
    std::shared_ptr<LibraryScreenEnvironment> env) {
    defaultEnvironment() = std::move(env);
}

// m_lastResumeReload reads m_env, not the moved-from parameter, so m_env must stay declared before
// it in the class. Starting at the current time means the first resume reload also has to wait out
// the interval.
LibraryScreenState::LibraryScreenState(std::shared_ptr<LibraryScreenEnvironment> environment,
                                       QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_lastResumeReload(m_env->now()) {
    // The prefixes must match those tapVideo() and openContinue() pass to openVideo(), which
    // builds the hero tag from them. Two prefixes keep the tags apart when one video is in both
    // models.
    m_videosModel.setHeroPrefix(QStringLiteral("all"));
    m_continueModel.setHeroPrefix(QStringLiteral("continue"));
}

LibraryScreenState::~LibraryScreenState() {
    // Stops observing the lifecycle (the connection dies with this object) and cancels the
    // subscription to opened items.
    m_openedSubscription.reset();
}

void LibraryScreenState::componentComplete() {
    start();
}

// Runs once; later calls return at the guard, so the connection, the subscription and the update
// offer are not doubled.
void LibraryScreenState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    const async::AliveToken alive = m_alive.token();

    // (1) The view settings, each applied when it arrives.
    async::detach(
        [](LibraryScreenState* self, async::AliveToken token,
           std::shared_ptr<LibraryScreenEnvironment> env) -> QCoro::Task<void> {
            const bool on = co_await env->listMode();
            if (token.alive()) {
                self->m_listMode = on;
                Q_EMIT self->changed();
            }
        }(this, alive, m_env),
        QStringLiteral("home list mode"));
    async::detach(
        [](LibraryScreenState* self, async::AliveToken token,
           std::shared_ptr<LibraryScreenEnvironment> env) -> QCoro::Task<void> {
            const int columns = co_await env->gridColumns();
            if (token.alive()) {
                self->m_gridColumns = columns;
                Q_EMIT self->changed();
            }
        }(this, alive, m_env),
        QStringLiteral("home grid columns"));
    // (2) The tab listener is setVideoTab. (3) The first load.
    reloadLibrary();
    // (4) The lifecycle: "resumed" is the window becoming active.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // With this as the context object, Qt drops the connection when the screen is destroyed.
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) {
                        applicationResumed();
                    }
                });
    }
    // (5) Files opened from outside. (6) The update offer.
    listenForOpenWith();
    async::detach(offerUpdate(), QStringLiteral("home update offer"));
}

// ---- frame ----

bool LibraryScreenState::mayCloseHome() const {
    // True exactly when handleBack() would find nothing to do, so the two conditions must change
    // together.
    return m_sectionIndex == 0 && !m_searching && !m_selecting;
}

void LibraryScreenState::setVideoTab(int tab) {
    if (tab != m_videoTab) {
        m_videoTab = tab;
        Q_EMIT changed();
    }
}

void LibraryScreenState::openSection(int section) {
    // Sections run from 0 to 3; others are ignored, as is the one already open.
    if (section == m_sectionIndex || section < 0 || section > 3) {
        return;
    }
    // An open search is closed first, which also clears its text, so the new section does not
    // start filtered.
    if (m_searching) {
        toggleSearch();
    }
    m_sectionIndex = section;
    m_visitedSections.insert(section);
    Q_EMIT changed();
}

// Undoes one layer per call, innermost first: selection, search, the music section's own
// navigation, then the section itself. From a search in section 2, the first back closes the
// search, the second opens section 0 and the third returns false.
bool LibraryScreenState::handleBack() {
    if (m_selecting) {
        exitSelection();
        return true;
    }
    if (m_searching) {
        toggleSearch();
        return true;
    }
    if (m_sectionIndex == 1 && m_musicTab) {
        if (askMusicTab(m_musicTab.data())) {
            return true;
        }
    }
    if (m_sectionIndex != 0) {
        openSection(0);
        return true;
    }
    return false;
}

void LibraryScreenState::setMusicTab(QObject* musicTab) {
    m_musicTab = musicTab;
}

void LibraryScreenState::openSettings() {
    async::detach(openSettingsTask(), QStringLiteral("home settings"));
}

// The library is loaded again once the wait for the settings ends, whatever was done there.
QCoro::Task<void> LibraryScreenState::openSettingsTask() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    co_await env->openSettings();
    if (alive.alive()) {
        co_await loadLibrary();
    }
}

// Launch media is checked on each activation, before the conditions that hold back the reload.
void LibraryScreenState::applicationResumed() {
    async::detach(playLaunchMedia(), QStringLiteral("home launch media"));
    // Until a load has succeeded, or after the permission was refused, m_loaded is false and
    // resuming does not reload.
    if (!m_env->desktopActive() || !m_loaded) {
        return;
    }
    const QDateTime now = m_env->now();
    // Only reloads made here move m_lastResumeReload; a manual refresh does not postpone the next
    // one. The gap must be longer than kResumeReloadMs, not equal to it.
    if (m_lastResumeReload.msecsTo(now) > kResumeReloadMs) {
        m_lastResumeReload = now;
        reloadLibrary();
    }
}

// ---- library ----

void LibraryScreenState::reloadLibrary() {
    async::detach(loadLibrary(), QStringLiteral("home library load"));
}

void LibraryScreenState::refresh() {
    // A counter rather than a flag: with two refreshes overlapping it goes 2, 1, 0, and the first
    // to finish does not end the busy state of the second.
    ++m_refreshing;
    Q_EMIT changed();
    async::detach(
        [](LibraryScreenState* self, async::AliveToken alive) -> QCoro::Task<void> {
            // Failures are swallowed so that the count is taken back in either case.
            try {
                co_await self->loadLibrary();
            } catch (...) {
            }
            if (alive.alive()) {
                --self->m_refreshing;
                Q_EMIT self->changed();
            }
        }(this, m_alive.token()),
        QStringLiteral("home refresh"));
}

// Collects a whole library state without touching the shown one, then applies it in one go. Loads
// may overlap: each takes a new generation, and an older one stops at its next check. If load 2
// starts while load 1 waits for the folders, load 1 returns without changing anything and load 2
// settles the loading state.
QCoro::Task<void> LibraryScreenState::loadLibrary() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    const quint64 generation = m_loads.next();
    // Still the latest load of a screen that still exists.
    auto current = [&] { return alive.alive() && m_loads.isCurrent(generation); };

    // Only a load with nothing to show yet announces itself; a reload works behind the current
    // content.
    if (!m_loaded) {
        m_loading = true;
        m_permissionDenied = false;
        Q_EMIT changed();
    }

    bool granted = false;
    try {
        granted = co_await env->requestPermission();
    } catch (...) {
        // A failing permission request is treated as a refusal.
        granted = false;
    }
    if (!current()) {
        co_return;
    }
    if (!granted) {
        m_loading = false;
        // A refusal after earlier successful loads also clears this, so the next attempt shows the
        // loading state again.
        m_loaded = false;
        m_permissionDenied = true;
        Q_EMIT changed();
        co_return;
    }

    Loaded loaded;
    try {
        loaded.sortOrder = co_await env->sortOrder();
        if (!current()) {
            co_return;
        }
        loaded.sizes = co_await env->videoSizes();
        if (!current()) {
            co_return;
        }
        // The six run together.
        auto videos = env->allVideos();
        auto folders = env->folders();
        auto recents = env->recents();
        auto hiddenFolders = env->hiddenFolderIds();
        auto favorites = env->favoriteIds();
        auto playlists = env->playlists();
        // The order of these waits does not matter for speed, since the tasks were all started
        // above; one check after the last covers the six.
        QList<MediaAssetPtr> allVideos = co_await videos;
        loaded.folders = co_await folders;
        QList<RecentEntry> allRecents = co_await recents;
        loaded.hiddenFolderIds = co_await hiddenFolders;
        loaded.favoriteIds = co_await favorites;
        loaded.playlists = co_await playlists;
        if (!current()) {
            co_return;
        }
        // Needs the folders and the hidden folder ids, so it cannot start with the six above.
        auto hiddenAssets = env->hiddenAssetIds(loaded.folders, loaded.hiddenFolderIds);
        loaded.hiddenAssetIds = co_await hiddenAssets;
        if (!current()) {
            co_return;
        }
        auto folderPaths = env->folderPaths(loaded.folders);
        const QHash<QString, QString> paths = co_await folderPaths;
        if (!current()) {
            co_return;
        }
        const QStringList created = co_await env->createdFolders();
        if (!current()) {
            co_return;
        }
        // Compares the created folders with the paths of those the library reported, so both
        // answers must be in by now.
        loaded.emptyCreatedFolders = LibraryLists::emptyCreatedFolders(created, paths);
        for (MediaAssetPtr& video : allVideos) {
            // The id is read before the pointer is moved out; allVideos is not used after this
            // loop.
            if (!loaded.hiddenAssetIds.contains(video->id)) {
                loaded.videos.append(std::move(video));
            }
        }
        for (RecentEntry& entry : allRecents) {
            if (!loaded.hiddenAssetIds.contains(entry.assetId)) {
                loaded.recents.append(std::move(entry));
            }
        }
    } catch (...) {
        qCWarning(lcHome) << "library load failed:"
                          << async::describeException(std::current_exception());
        // A failed first load shows the empty Videos tab with "Refresh" instead of the
        // skeleton for ever; a failed reload keeps what is shown.
        if (current() && !m_loaded && m_loading) {
            m_loading = false;
            Q_EMIT changed();
        }
        co_return;
    }
    if (current()) {
        applyLoaded(std::move(loaded));
    }
}

// Replaces the library data, then repairs what depends on it: the selection, the caches and the
// models, in that order, because publish() reads all three.
void LibraryScreenState::applyLoaded(Loaded loaded) {
    m_emptyCreatedFolders = std::move(loaded.emptyCreatedFolders);
    m_videos = std::move(loaded.videos);
    m_folders = std::move(loaded.folders);
    m_recents = std::move(loaded.recents);
    m_hiddenFolderIds = std::move(loaded.hiddenFolderIds);
    m_hiddenAssetIds = std::move(loaded.hiddenAssetIds);
    m_favoriteIds = std::move(loaded.favoriteIds);
    m_playlists = std::move(loaded.playlists);
    m_sizes = std::move(loaded.sizes);
    m_sortOrder = loaded.sortOrder;
    m_loading = false;
    m_permissionDenied = false;
    m_loaded = true;
    QSet<QString> present;
    present.reserve(m_videos.size());
    for (const MediaAssetPtr& video : m_videos) {
        present.insert(video->id);
    }
    // Ids whose videos vanished or became hidden leave the selection, and the rest keep their
    // order. With [a, b] selected and b gone, a stays selected; with both gone, selection mode
    // ends too.
    m_selected.removeIf([&present](const QString& id) { return !present.contains(id); });
    if (m_selected.isEmpty()) {
        m_selecting = false;
    }
    invalidateLists();
    publish();
}

// The light alternative to loadLibrary() after playback: only the recents are read again, with no
// loading state.
QCoro::Task<void> LibraryScreenState::refreshRecent() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    QList<RecentEntry> recents = co_await env->recents();
    if (!alive.alive()) {
        co_return;
    }
    // The environment returns recents unfiltered, so the hidden ids of the last load are applied
    // here as loadLibrary() does.
    recents.removeIf(
        [this](const RecentEntry& entry) { return m_hiddenAssetIds.contains(entry.assetId); });
    m_recents = std::move(recents);
    // These three caches are computed from the recents; the video lists and the id lookup are not,
    // and stay valid.
    m_continueWatching.reset();
    m_progressById.reset();
    m_newIds.reset();
    publish();
}

// Resets each cached list; the getters below rebuild them when next asked. Callers follow it with
// publish().
void LibraryScreenState::invalidateLists() {
    m_visibleAll.reset();
    m_favoriteVideos.reset();
    m_continueWatching.reset();
    m_progressById.reset();
    m_newIds.reset();
    m_assetsById.reset();
}

// Filters by the search, then sorts, and keeps the result until a reset. The returned reference
// points into the cache, so it must not be held across a call that may invalidate it.
const QList<MediaAssetPtr>& LibraryScreenState::visibleAllVideos() {
    if (!m_visibleAll) {
        const QString q = query();
        QList<MediaAssetPtr> list;
        list.reserve(m_videos.size());
        for (const MediaAssetPtr& video : m_videos) {
            if (LibraryLists::matches(q, video->title)) {
                list.append(video);
            }
        }
        m_env->sort(m_sortOrder, list, m_sizes);
        m_visibleAll = std::move(list);
    }
    return *m_visibleAll;
}

// Has the same search and order as visibleAllVideos(), but also depends on m_favoriteIds, so a
// toggled favourite must reset it.
const QList<MediaAssetPtr>& LibraryScreenState::favoriteVideos() {
    if (!m_favoriteVideos) {
        const QString q = query();
        QList<MediaAssetPtr> list;
        for (const MediaAssetPtr& video : m_videos) {
            if (m_favoriteIds.contains(video->id) && LibraryLists::matches(q, video->title)) {
                list.append(video);
            }
        }
        m_env->sort(m_sortOrder, list, m_sizes);
        m_favoriteVideos = std::move(list);
    }
    return *m_favoriteVideos;
}

const QList<ContinueWatchingItem>& LibraryScreenState::continueWatchingItems() {
    if (!m_continueWatching) {
        // Calls assetsById(), which fills its own cache from m_videos; both must be reset when the
        // videos change.
        m_continueWatching = LibraryLists::continueWatching(m_recents, assetsById());
    }
    return *m_continueWatching;
}

const QHash<QString, double>& LibraryScreenState::progressById() {
    if (!m_progressById) {
        m_progressById = LibraryLists::progressById(m_recents);
    }
    return *m_progressById;
}

const QSet<QString>& LibraryScreenState::newIds() {
    if (!m_newIds) {
        // Depends on the clock as well, but the time is read only when the cache is rebuilt: a
        // video does not stop being new until something resets it.
        m_newIds = LibraryLists::newIds(m_videos, m_recents, m_env->now());
    }
    return *m_newIds;
}

const QHash<QString, MediaAssetPtr>& LibraryScreenState::assetsById() {
    if (!m_assetsById) {
        m_assetsById = LibraryLists::assetsById(m_videos);
    }
    return *m_assetsById;
}

// Brings both models up to date with the current state and signals the change. Each video list is
// set only when it differs, while progress, selection and the other details are handed over each
// time.
void LibraryScreenState::publish() {
    const QList<MediaAssetPtr>& visible = visibleAllVideos();
    if (m_videosModel.videos() != visible) {
        m_videosModel.setVideos(visible);
    }
    m_videosModel.setProgress(progressById());
    m_videosModel.setNewIds(newIds());
    m_videosModel.setSizes(m_sizes);
    m_videosModel.setFavoriteIds(m_favoriteIds);
    m_videosModel.setSelectedIds(QSet<QString>(m_selected.cbegin(), m_selected.cend()));

    QList<MediaAssetPtr> continueVideos;
    QHash<QString, double> continueProgress;
    for (const ContinueWatchingItem& item : continueWatchingItems()) {
        continueVideos.append(item.video);
        // The two containers are filled from the same items, so each video in the continue model
        // has its fraction under its id.
        continueProgress.insert(item.video->id, item.fraction);
    }
    if (m_continueModel.videos() != continueVideos) {
        m_continueModel.setVideos(std::move(continueVideos));
    }
    m_continueModel.setProgress(std::move(continueProgress));
    Q_EMIT changed();
}

// ---- view settings ----

QStringList LibraryScreenState::sortOrderLabels() const {
    return m_env->sortOrderLabels();
}

void LibraryScreenState::toggleListMode() {
    // The view switches at once; saving runs in the background and is not waited for.
    m_listMode = !m_listMode;
    Q_EMIT changed();
    async::detach(m_env->saveListMode(m_listMode), QStringLiteral("home list mode save"));
}

void LibraryScreenState::chooseSortOrder(int order) {
    // The number comes from outside the enum, so it is checked against the first and last order
    // before the cast.
    if (order < static_cast<int>(LibrarySortOrder::dateNewest) ||
        order > static_cast<int>(LibrarySortOrder::sizeSmallest)) {
        return;
    }
    m_sortOrder = static_cast<LibrarySortOrder>(order);
    invalidateLists();
    publish();
    async::detach(m_env->saveSortOrder(m_sortOrder), QStringLiteral("home sort order save"));
}

void LibraryScreenState::chooseGridColumns(int columns) {
    // Negative counts become 0, and that clamped value is also what gets saved.
    m_gridColumns = std::max(columns, 0);
    Q_EMIT changed();
    async::detach(m_env->saveGridColumns(m_gridColumns), QStringLiteral("home grid columns save"));
}

// ---- search ----

void LibraryScreenState::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    // Only these two lists depend on the search text; the others keep their caches while the user
    // types.
    m_visibleAll.reset();
    m_favoriteVideos.reset();
    publish();
}

void LibraryScreenState::toggleSearch() {
    m_searching = !m_searching;
    // Closing clears the text and rebuilds the lists, so no hidden filter remains. Opening filters
    // nothing yet and needs only the signal.
    if (!m_searching) {
        m_searchText.clear();
        invalidateLists();
        publish();
        return;
    }
    Q_EMIT changed();
}

// ---- selection ----

void LibraryScreenState::enterSelection(const QString& id) {
    m_selecting = true;
    if (!m_selected.contains(id)) {
        m_selected.append(id);
    }
    publish();
}

void LibraryScreenState::toggleSelected(const QString& id) {
    // removeOne() answers whether the id was there. Taking out the last one ends selection mode:
    // from [a], toggling a leaves an empty list and m_selecting false.
    if (m_selected.removeOne(id)) {
        if (m_selected.isEmpty()) {
            m_selecting = false;
        }
    } else {
        m_selected.append(id);
    }
    publish();
}

void LibraryScreenState::exitSelection() {
    m_selecting = false;
    m_selected.clear();
    publish();
}

// ---- Videos tab ----

QString LibraryScreenState::summaryText() {
    // With no sizes known, the summary is left empty instead of showing a total of nothing.
    if (m_sizes.isEmpty()) {
        return {};
    }
    const QList<MediaAssetPtr>& visible = visibleAllVideos();
    // Count and total both follow the search: they cover the visible videos, not the whole
    // library.
    return AppStrings::of(this).librarySummary(
        static_cast<int>(visible.size()), formatBytes(LibraryLists::totalSize(visible, m_sizes)));
}

bool LibraryScreenState::showContinueWatching() {
    // The row steps aside during a search or a selection, though its items stay cached.
    return !continueWatchingItems().isEmpty() && !m_selecting && query().isEmpty();
}

void LibraryScreenState::tapVideo(int row) {
    const MediaAssetPtr video = m_videosModel.videoAt(row);
    if (!video) {
        return;
    }
    if (m_selecting) {
        toggleSelected(video->id);
        return;
    }
    // The whole shown list goes along with the row as its start index, so both must come from the
    // same model.
    async::detach(openVideo(m_videosModel.videos(), row, QStringLiteral("all")),
                  QStringLiteral("home open video"));
}

void LibraryScreenState::longPressVideo(int row) {
    const MediaAssetPtr video = m_videosModel.videoAt(row);
    if (!video) {
        return;
    }
    if (m_selecting) {
        toggleSelected(video->id);
    } else {
        enterSelection(video->id);
    }
}

void LibraryScreenState::toggleFavoriteAt(int row) {
    // While selecting, the favourite button is inert.
    if (m_selecting) {
        return;
    }
    if (MediaAssetPtr video = m_videosModel.videoAt(row)) {
        async::detach(toggleFavorite(std::move(video)), QStringLiteral("home favourite"));
    }
}

void LibraryScreenState::openContinue(int row) {
    if (MediaAssetPtr video = m_continueModel.videoAt(row)) {
        // A list of one: playback starts from this video alone, not from the other items in the
        // row.
        async::detach(openVideo({video}, 0, QStringLiteral("continue")),
                      QStringLiteral("home continue watching"));
    }
}

QCoro::Task<void> LibraryScreenState::openVideo(QList<MediaAssetPtr> list, int index,
                                                QString heroPrefix) {
    if (index < 0 || index >= list.size()) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    // Has to be made before the list is moved into the call below.
    const QString heroTag = VideoGrid::heroTagFor(heroPrefix, *list.at(index));
    PlayOptions options;
    options.heroTag = heroTag;
    // The call's arguments are made before the wait: temporaries inside a co_await expression
    // are not safe with g++ 12.
    auto playing = env->playVideos(this, std::move(list), index, std::move(options));
    co_await playing;
    // Playback may have changed the positions, so the recents are read again, provided the screen
    // outlived the player.
    if (alive.alive()) {
        co_await refreshRecent();
    }
}

QCoro::Task<void> LibraryScreenState::toggleFavorite(MediaAssetPtr video) {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    const QString id = video->id;
    auto toggling = env->toggleFavorite(id);
    const bool favorite = co_await toggling;
    if (!alive.alive()) {
        co_return;
    }
    // The environment's answer decides, not the previous local state, so the set follows what was
    // stored.
    if (favorite) {
        m_favoriteIds.insert(id);
    } else {
        m_favoriteIds.remove(id);
    }
    // The other lists do not depend on favourites; publish() passes the new ids to the model.
    m_favoriteVideos.reset();
    publish();
}

// ---- files opened from outside and the update offer ----

void LibraryScreenState::listenForOpenWith() {
    // The callback holds a bare this, which is why the destructor drops the subscription.
    m_openedSubscription =
        m_env->subscribeOpened([this](const PlayItem& item) { playOpened(item); });
    // Played once the event loop runs: the home page is made before the rest of the root, so
    // the page stack's host may not be listening yet, and a push it misses is lost.
    QMetaObject::invokeMethod(
        this,
        [this] { async::detach(playLaunchMedia(), QStringLiteral("home launch media")); },
        Qt::QueuedConnection);
}

// Runs after start and on each resume; without an item it does nothing.
QCoro::Task<void> LibraryScreenState::playLaunchMedia() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    const std::optional<PlayItem> item = co_await env->takeLaunchMedia();
    if (item && alive.alive()) {
        playOpened(*item);
    }
}

void LibraryScreenState::playOpened(const PlayItem& item) {
    // Pages above the home screen are closed first, so the player opens directly over it.
    m_env->popToRoot();
    if (item.uri()) {
        const QString text = PlayItem::idOf(*item.uri());
        // Only addresses the history can parse as playable are recorded; other items are just
        // played.
        if (StreamHistoryStore::parsePlayable(text)) {
            std::optional<QString> name = item.title();
            // A title that merely repeats the name derived from the address is dropped, so the
            // history gets a name only when it adds something.
            if (name && name == PlayItem::nameFromUrl(*item.uri())) {
                name.reset();
            }
            m_env->recordStream(text, std::move(name));
        }
    }
    async::detach(m_env->playItems(this, {item}, 0, PlayOptions{}),
                  QStringLiteral("home play opened item"));
}

// Leaves at once under a UI test; otherwise it waits, checks for an update and asks.
QCoro::Task<void> LibraryScreenState::offerUpdate() {
    auto env = m_env;
    if (env->uiTest()) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    co_await env->delay(kUpdateOfferDelay);
    if (!alive.alive()) {
        co_return;
    }
    const std::optional<QVariant> update = co_await env->autoCheckUpdate();
    // Checked after the request because the user may have moved on meanwhile: the dialog appears
    // only while the home page is on top.
    if (update && alive.alive() && env->homeIsTop()) {
        auto dialog = env->showUpdateDialog(*update);
        co_await dialog;
    }
}
