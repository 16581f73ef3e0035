/*
 * Drives the home screen: it loads the library, keeps the view, search and selection state, and
 * starts playback and pages through the environment. Whatever changes the shown lists follows one
 * path: update the state, clear the affected lists in m_lists, then call publish, which refills
 * the models and tabs and emits changed. Slow work runs in detached coroutines that take an alive
 * token before their first wait and test it before touching the screen again. Building the object
 * loads nothing; start, run once when the QML component is complete, begins the settings reads,
 * the first load, the subscription to opened items and the update offer.
 */
#include "app/library/home/library_screen_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/format_bytes.h"
#include "app/library/grid/video_grid.h"
#include "app/library/home/app_library_environment.h"
#include "app/network/stream_history_store.h"
#include "app/platform/startup_trace.h"

#include <QGuiApplication>
#include <QQmlEngine>

namespace {
// Holds null until a test stores an environment. Being a static inside a function, it is created
// on first use and does not depend on the initialization order of other globals.
std::shared_ptr<LibraryScreenEnvironment>& defaultEnvironment() {
    static std::shared_ptr<LibraryScreenEnvironment> environment;
    return environment;
}
} // namespace

// The constructor without an environment takes the one set for testing when there is one,
// otherwise the application's shared one. The choice is made here once, so a later
// setDefaultEnvironmentForTesting does not affect a screen that already exists.
LibraryScreenState::LibraryScreenState(QObject* parent)
    : LibraryScreenState(
          defaultEnvironment() ? defaultEnvironment() : AppLibraryEnvironment::shared(), parent) {}

void LibraryScreenState::setDefaultEnvironmentForTesting(
    std::shared_ptr<LibraryScreenEnvironment> env) {
    defaultEnvironment() = std::move(env);
}

LibraryScreenState::LibraryScreenState(std::shared_ptr<LibraryScreenEnvironment> environment,
                                       QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_loader(m_env),
      m_lists([env = m_env](LibrarySortOrder order, QList<MediaAssetPtr>& list,
                            const LibraryLists::Sizes& sizes) { env->sort(order, list, sizes); },
              [env = m_env] { return env->now(); }),
      m_lastResumeReload(m_env->now()), m_foldersTab(*this, this), m_playlistsTab(*this, this),
      m_favoritesTab(*this, this), m_selectionBar(*this, this) {
    // Known before QML builds the content, which it would otherwise build at once.
    m_contentShown = !m_env->launchPending();
    // The two prefixes are the same ones that tapVideo and openContinue hand to openVideo for the
    // hero tag. They differ because one video can stand in both lists at once.
    m_videosModel.setHeroPrefix(QStringLiteral("all"));
    m_continueModel.setHeroPrefix(QStringLiteral("continue"));
    for (QObject* part :
         std::initializer_list<QObject*>{&m_videosModel, &m_continueModel, &m_foldersTab,
                                         &m_playlistsTab, &m_favoritesTab, &m_selectionBar}) {
        // These objects are members, not separate heap objects. Without explicit C++ ownership the
        // QML engine could take one over and delete it, which would corrupt this object.
        QQmlEngine::setObjectOwnership(part, QQmlEngine::CppOwnership);
    }
    m_selectionBar.update();
}

LibraryScreenState::~LibraryScreenState() {
    // Stops observing the lifecycle (the connection dies with this object) and cancels the
    // subscription to opened items.
    m_openedSubscription.reset();
}

void LibraryScreenState::componentComplete() {
    start();
}

void LibraryScreenState::start() {
    // A second call does nothing, so the subscription, the lifecycle connection and the first load
    // are not set up twice.
    if (m_started) {
        return;
    }
    m_started = true;
    startup_trace::mark("home state start");
    // The coroutine lambdas below take everything as parameters and capture nothing. Parameters
    // are copied into the coroutine frame, while the lambda object itself is gone after the
    // statement, so captures would dangle after the first wait.
    const async::AliveToken alive = m_alive.token();

    // The view settings, each applied when it arrives.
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
    // The tab listener is setVideoTab. Then the first load, after the launch item's picture
    // when there is one.
    if (!m_contentShown) {
        // No load is started on this branch; showContent starts it once the content may appear.
        async::detach(showContentAfterLaunch(), QStringLiteral("home content after launch"));
    } else {
        reloadLibrary();
    }
    // "Resumed" is the window becoming active.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) {
                        applicationResumed();
                    }
                });
    }
    listenForOpenWith();
    async::detach(offerUpdate(), QStringLiteral("home update offer"));
}

// ---- frame ----

QCoro::Task<void> LibraryScreenState::showContentAfterLaunch() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    co_await env->launchPictureShown();
    if (alive.alive()) {
        showContent();
    }
}

void LibraryScreenState::showContent() {
    // Both showContentAfterLaunch and playLaunchMedia can arrive here for the same launch item.
    // The first one shows the content and loads, the second finds the flag set.
    if (m_contentShown) {
        return;
    }
    startup_trace::mark("home content");
    m_contentShown = true;
    Q_EMIT changed();
    reloadLibrary();
}

bool LibraryScreenState::mayCloseHome() const {
    // The home may close only from section 0 with no search and no selection open; otherwise
    // handleBack has a step to take first.
    return m_sections.index() == 0 && !searching() && !selecting();
}

void LibraryScreenState::setVideoTab(int tab) {
    if (tab != m_videoTab) {
        m_videoTab = tab;
        Q_EMIT changed();
    }
}

void LibraryScreenState::openSection(int section) {
    if (section == m_sections.index() || section < 0 || section > 3) {
        return;
    }
    // An open search is closed before the section changes, while the old section is still current,
    // so it does not carry over to the new one.
    if (searching()) {
        toggleSearch();
    }
    m_sections.open(section);
    Q_EMIT changed();
}

bool LibraryScreenState::handleBack() {
    // True means the back press was used up. The Music step needs nothing more here, and only None
    // lets the caller go on with the press.
    switch (m_sections.backStep(selecting(), searching())) {
    case HomeSections::BackStep::EndSelection:
        exitSelection();
        return true;
    case HomeSections::BackStep::CloseSearch:
        toggleSearch();
        return true;
    case HomeSections::BackStep::Music:
        return true;
    case HomeSections::BackStep::ToVideos:
        openSection(0);
        return true;
    case HomeSections::BackStep::None:
        break;
    }
    return false;
}

void LibraryScreenState::setMusicTab(QObject* musicTab) {
    m_sections.setMusicTab(musicTab);
}

void LibraryScreenState::openSettings() {
    async::detach(openSettingsTask(), QStringLiteral("home settings"));
}

QCoro::Task<void> LibraryScreenState::openSettingsTask() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    co_await env->openSettings();
    // The token is tested again after each wait, because the screen may go away while the settings
    // page is open or while the view settings are read.
    if (alive.alive()) {
        Q_EMIT settingsClosed();
        // An import on that page may have brought another list mode or column count.
        co_await reloadViewSettings();
    }
    if (alive.alive()) {
        co_await loadLibrary();
    }
}

void LibraryScreenState::openRecent() {
    async::detach(openRecentTask(), QStringLiteral("home recent"));
}

QCoro::Task<void> LibraryScreenState::openRecentTask() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    auto opening = env->openRecent(m_library.videos, m_library.hiddenAssetIds);
    co_await opening;
    // Only the recent entries are read again after this page closes; the settings page, in
    // contrast, is followed by a full load.
    if (alive.alive()) {
        co_await refreshRecent();
    }
}

void LibraryScreenState::applicationResumed() {
    // The launch item is looked for at every activation, on each platform. The reload below is for
    // the desktop only, and only once a library has been shown.
    async::detach(playLaunchMedia(), QStringLiteral("home launch media"));
    if (!m_env->desktopActive() || !m_loaded) {
        return;
    }
    const QDateTime now = m_env->now();
    // The mark starts at construction time and moves only here, so loads begun in other ways do
    // not postpone the next reload on activation. A gap of exactly kResumeReloadMs is not enough.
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
    m_refresh.start([this] { return loadLibrary(); }, [this] { Q_EMIT changed(); }, m_alive.token(),
                    QStringLiteral("home refresh"));
}

QCoro::Task<void> LibraryScreenState::loadLibrary() {
    const async::AliveToken alive = m_alive.token();
    // The loading state is entered only while no library is shown. A later reload keeps the
    // present content on screen until its answer is applied.
    if (!m_loaded) {
        m_loading = true;
        m_permissionDenied = false;
        Q_EMIT changed();
    }
    auto loading = m_loader.load(alive);
    LibraryLoader::Result result = co_await loading;
    if (!alive.alive()) {
        co_return;
    }
    switch (result.outcome) {
    case LibraryLoader::Outcome::Loaded:
        applyLoaded(std::move(result.snapshot));
        break;
    case LibraryLoader::Outcome::PermissionDenied:
        // Clearing m_loaded makes the next attempt show the loading state again and hides the new
        // button. The library data itself is left as it was.
        m_loading = false;
        m_loaded = false;
        m_permissionDenied = true;
        Q_EMIT changed();
        break;
    case LibraryLoader::Outcome::Failed:
        // A failed first load shows the empty Videos tab with "Refresh" instead of the
        // skeleton for ever; a failed reload keeps what is shown.
        if (!m_loaded && m_loading) {
            m_loading = false;
            Q_EMIT changed();
        }
        break;
    // m_loading stays as it is, since the newer load that made this one stale will settle it.
    case LibraryLoader::Outcome::Stale:
        break;
    }
}

void LibraryScreenState::applyLoaded(LibrarySnapshot loaded) {
    // The library is replaced first, because the total, the pruning of the selection and the
    // rebuilt lists all read from it. Lists made from the old library must be cleared before
    // publish asks for them.
    m_library = std::move(loaded);
    m_totalBytes = LibraryLists::totalSize(m_library.videos, m_library.sizes);
    m_loading = false;
    m_permissionDenied = false;
    m_loaded = true;
    m_selection.keepOnlyVideos(m_library.videos);
    m_lists.clearAll();
    publish();
}

QCoro::Task<void> LibraryScreenState::refreshRecent() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    QList<RecentEntry> recents = co_await env->recents();
    if (!alive.alive()) {
        co_return;
    }
    // The environment's recent entries may include hidden videos, so the filter that the loader
    // applies is repeated here against the hidden ids of the last load.
    recents.removeIf([this](const RecentEntry& entry) {
        return m_library.hiddenAssetIds.contains(entry.assetId);
    });
    m_library.recents = std::move(recents);
    m_lists.clearRecents();
    publish();
}

const QList<MediaAssetPtr>& LibraryScreenState::visibleAllVideos() {
    // The current query and sort order are passed on each call. Code that changes the library, the
    // query or the order must still clear the matching lists, as applyLoaded, setSearchText and
    // chooseSortOrder do.
    return m_lists.visibleAll(m_library, query(), m_library.sortOrder);
}

const QList<MediaAssetPtr>& LibraryScreenState::favoriteVideos() {
    return m_lists.favorites(m_library, query(), m_library.sortOrder);
}

const QList<ContinueWatchingItem>& LibraryScreenState::continueWatchingItems() {
    return m_lists.continueWatching(m_library);
}

const QHash<QString, double>& LibraryScreenState::progressById() {
    return m_lists.progressById(m_library);
}

const QSet<QString>& LibraryScreenState::newIds() {
    return m_lists.newIds(m_library);
}

const QHash<QString, MediaAssetPtr>& LibraryScreenState::assetsById() {
    return m_lists.assetsById(m_library);
}

void LibraryScreenState::publish() {
    const QList<MediaAssetPtr>& visible = visibleAllVideos();
    // The rows are replaced only when the list differs. A changed selection or favourite mark then
    // reaches the model through the setters below and leaves its rows in place.
    if (m_videosModel.videos() != visible) {
        m_videosModel.setVideos(visible);
    }
    const QSet<QString>& selected = m_selection.idSet();
    m_videosModel.setProgress(progressById());
    m_videosModel.setNewIds(newIds());
    m_videosModel.setSizes(m_library.sizes);
    m_videosModel.setFavoriteIds(m_library.favoriteIds);
    m_videosModel.setSelectedIds(selected);

    QList<MediaAssetPtr> continueVideos;
    QHash<QString, double> continueProgress;
    // The tiles get just the fractions of their own videos, in a separate map, while the list of
    // all videos receives the fractions of every recent entry.
    for (const ContinueWatchingItem& item : continueWatchingItems()) {
        continueVideos.append(item.video);
        continueProgress.insert(item.video->id, item.fraction);
    }
    if (m_continueModel.videos() != continueVideos) {
        m_continueModel.setVideos(std::move(continueVideos));
    }
    m_continueModel.setProgress(std::move(continueProgress));

    m_foldersTab.update();
    m_playlistsTab.update();
    m_favoritesTab.update(selected);
    m_selectionBar.update();
    // The signal comes last, so bindings that react to it find models, tabs and selection bar
    // already up to date.
    Q_EMIT changed();
}

// ---- view settings ----

QStringList LibraryScreenState::sortOrderLabels() const {
    return m_env->sortOrderLabels();
}

void LibraryScreenState::toggleListMode() {
    // The screen switches at once and the save runs behind it; nothing waits for the store's
    // answer.
    m_listMode = !m_listMode;
    Q_EMIT changed();
    async::detach(m_env->saveListMode(m_listMode), QStringLiteral("home list mode save"));
}

void LibraryScreenState::chooseSortOrder(int order) {
    // The number may come from QML, so it is checked before the cast. The check relies on
    // dateNewest being the first and sizeSmallest the last value of the enum.
    if (order < static_cast<int>(LibrarySortOrder::dateNewest) ||
        order > static_cast<int>(LibrarySortOrder::sizeSmallest)) {
        return;
    }
    m_library.sortOrder = static_cast<LibrarySortOrder>(order);
    m_lists.clearAll();
    publish();
    async::detach(m_env->saveSortOrder(m_library.sortOrder),
                  QStringLiteral("home sort order save"));
}

void LibraryScreenState::chooseGridColumns(int columns) {
    // A negative count becomes 0, so -1 is both shown and saved as 0.
    m_gridColumns = std::max(columns, 0);
    Q_EMIT changed();
    async::detach(m_env->saveGridColumns(m_gridColumns), QStringLiteral("home grid columns save"));
}

void LibraryScreenState::pickSortOrder() {
    async::detach(
        [](LibraryScreenState* self, async::AliveToken alive,
           std::shared_ptr<LibraryScreenEnvironment> env) -> QCoro::Task<void> {
            auto picking = env->pickSortOrder(self, self->m_library.sortOrder);
            const std::optional<LibrarySortOrder> chosen = co_await picking;
            // A dismissed picker gives no value and changes nothing. A chosen one goes through
            // chooseSortOrder, which also rebuilds the lists and saves the order.
            if (chosen && alive.alive()) {
                self->chooseSortOrder(static_cast<int>(*chosen));
            }
        }(this, m_alive.token(), m_env),
        QStringLiteral("home sort picker"));
}

void LibraryScreenState::pickGridColumns() {
    async::detach(
        [](LibraryScreenState* self, async::AliveToken alive,
           std::shared_ptr<LibraryScreenEnvironment> env) -> QCoro::Task<void> {
            auto picking = env->pickGridColumns(self, self->m_gridColumns);
            const std::optional<int> chosen = co_await picking;
            if (chosen && alive.alive()) {
                self->chooseGridColumns(*chosen);
            }
        }(this, m_alive.token(), m_env),
        QStringLiteral("home columns picker"));
}

QCoro::Task<void> LibraryScreenState::reloadViewSettings() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    auto readingMode = env->listMode();
    const bool on = co_await readingMode;
    auto readingColumns = env->gridColumns();
    const int columns = co_await readingColumns;
    // Both values are read before either is applied, so the screen changes in one step, and no
    // signal is sent when neither differs.
    if (alive.alive() && (on != m_listMode || columns != m_gridColumns)) {
        m_listMode = on;
        m_gridColumns = columns;
        Q_EMIT changed();
    }
}

// ---- search ----

void LibraryScreenState::setSearchText(const QString& text) {
    // The lists are rebuilt only when setText returns true; otherwise the models are left alone.
    if (m_search.setText(text)) {
        m_lists.clearSearched();
        publish();
    }
}

void LibraryScreenState::toggleSearch() {
    // Opening the field changes no list, so the signal is enough. Closing it can change which
    // videos match, so the lists are cleared and published again.
    if (!m_search.searching()) {
        m_search.open();
        Q_EMIT changed();
        return;
    }
    m_search.close();
    m_lists.clearAll();
    publish();
}

// ---- selection ----

void LibraryScreenState::enterSelection(const QString& id) {
    // The selection is only state here; publish is what carries it to the models, the favourites
    // tab and the selection bar. The three methods below work the same way.
    m_selection.add(id);
    publish();
}

void LibraryScreenState::toggleSelected(const QString& id) {
    m_selection.toggle(id);
    publish();
}

void LibraryScreenState::selectAll(const QStringList& ids) {
    m_selection.addAll(ids);
    publish();
}

void LibraryScreenState::exitSelection() {
    m_selection.clear();
    publish();
}

LibraryScreenState::NewButton LibraryScreenState::newButton() const {
    // The button belongs to section 0 and needs a loaded library with no search or selection. Of
    // the video tabs, 1 offers a new folder and 2 a new playlist.
    if (m_sections.index() != 0 || selecting() || searching() || !m_loaded) {
        return NewButton::None;
    }
    switch (m_videoTab) {
    case 1:
        return NewButton::NewFolder;
    case 2:
        return NewButton::NewPlaylist;
    default:
        return NewButton::None;
    }
}

// ---- Videos tab ----

QString LibraryScreenState::summaryText() {
    // Without any known size the whole line is left out, including the count.
    if (m_library.sizes.isEmpty()) {
        return {};
    }
    // The count and the bytes are taken with the same query and order, so during a search both
    // describe the matching videos. The total of the whole library is not used here.
    const int shown = static_cast<int>(visibleAllVideos().size());
    return AppStrings::of(this).librarySummary(
        shown, formatBytes(m_lists.visibleBytes(m_library, query(), m_library.sortOrder)));
}

bool LibraryScreenState::showContinueWatching() {
    return !continueWatchingItems().isEmpty() && !selecting() && !hasQuery();
}

void LibraryScreenState::tapVideo(int row) {
    // A row without a video gives null and the tap is dropped.
    const MediaAssetPtr video = m_videosModel.videoAt(row);
    if (!video) {
        return;
    }
    if (toggleWhileSelecting(video->id)) {
        return;
    }
    // The complete list is handed over with the tapped row as the starting index. openContinue
    // instead passes a list of one video.
    startVideo(m_videosModel.videos(), row, QStringLiteral("all"));
}

void LibraryScreenState::longPressVideo(int row) {
    const MediaAssetPtr video = m_videosModel.videoAt(row);
    if (!video) {
        return;
    }
    longPressSelect(video->id);
}

void LibraryScreenState::toggleFavoriteAt(int row) {
    // While a selection is open the heart does nothing, so a missed tap cannot change a favourite.
    if (selecting()) {
        return;
    }
    if (MediaAssetPtr video = m_videosModel.videoAt(row)) {
        flipFavorite(std::move(video));
    }
}

void LibraryScreenState::openContinue(int row) {
    if (MediaAssetPtr video = m_continueModel.videoAt(row)) {
        async::detach(openVideo({video}, 0, QStringLiteral("continue")),
                      QStringLiteral("home continue watching"));
    }
}

void LibraryScreenState::startVideo(QList<MediaAssetPtr> list, int index, QString heroPrefix) {
    async::detach(openVideo(std::move(list), index, std::move(heroPrefix)),
                  QStringLiteral("home open video"));
}

void LibraryScreenState::flipFavorite(MediaAssetPtr video) {
    async::detach(toggleFavorite(std::move(video)), QStringLiteral("home favourite"));
}

QCoro::Task<void> LibraryScreenState::openVideo(QList<MediaAssetPtr> list, int index,
                                                QString heroPrefix) {
    // This also covers an empty list. With three videos only 0, 1 and 2 pass; any other index
    // would be out of bounds for the at() below.
    if (index < 0 || index >= list.size()) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    // The tag is made before the list is moved into the call, after which the list can no longer
    // be read.
    const QString heroTag = VideoGrid::heroTagFor(heroPrefix, *list.at(index));
    PlayOptions options;
    options.heroTag = heroTag;
    // The call's arguments are made before the wait: temporaries inside a co_await expression
    // are not safe with g++ 12.
    auto playing = env->playVideos(this, std::move(list), index, std::move(options));
    co_await playing;
    // Playing can change the recent entries, so they are read again once the page has closed,
    // which renews "Continue watching" and the fractions.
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
    // The mark follows the store's answer and is not flipped locally. Inserting an id twice or
    // removing an absent one is harmless, so repeated answers leave the set correct.
    if (favorite) {
        m_library.favoriteIds.insert(id);
    } else {
        m_library.favoriteIds.remove(id);
    }
    m_lists.clearFavorites();
    publish();
    // A load that runs may have read the favourites before this change and would bring the old
    // mark back when it applies: a newer load supersedes it.
    if (m_loader.running()) {
        reloadLibrary();
    }
}

// ---- files opened from outside and the update offer ----

void LibraryScreenState::listenForOpenWith() {
    // The listener holds a plain pointer to this object. It must not outlive it, which is why the
    // destructor deletes the subscription before anything else.
    m_openedSubscription =
        m_env->subscribeOpened([this](const PlayItem& item) { playOpened(item); });
    // The navigator holds a push made before the page stack's host attaches, so the launch
    // files can be played straight away.
    async::detach(playLaunchMedia(), QStringLiteral("home launch media"));
}

QCoro::Task<void> LibraryScreenState::playLaunchMedia() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_env;
    // This runs at start and at every activation, but an item is handed out once, so later calls
    // find none and end here.
    const std::optional<PlayItem> item = co_await env->takeLaunchMedia();
    if (item && alive.alive()) {
        // Completes when the item's page has closed: the home is shown again, with its content.
        auto playing = playOpenedItem(*item);
        co_await playing;
        if (alive.alive()) {
            showContent();
        }
    }
}

void LibraryScreenState::playOpened(const PlayItem& item) {
    // The reference is good only during the listener's call. playOpenedItem takes the item by
    // value, so the coroutine keeps a copy of its own across the waits.
    async::detach(playOpenedItem(item), QStringLiteral("home play opened item"));
}

QCoro::Task<void> LibraryScreenState::playOpenedItem(PlayItem item) {
    startup_trace::mark("home plays opened item");
    // Pages above the home are closed first, so the item's page opens directly over it and closing
    // that page leads back home.
    m_env->popToRoot();
    if (item.uri()) {
        const QString text = PlayItem::idOf(*item.uri());
        if (StreamHistoryStore::parsePlayable(text)) {
            std::optional<QString> name = item.title();
            // A title equal to the name derived from the address adds nothing, so the stream is
            // recorded without a name.
            if (name && name == PlayItem::nameFromUrl(*item.uri())) {
                name.reset();
            }
            m_env->recordStream(text, std::move(name));
        }
    }
    // Opened from outside: the picture comes first, without the page fade.
    PlayOptions options;
    options.immediate = true;
    auto env = m_env;
    auto playing = env->playItems(this, {item}, 0, options);
    co_await playing;
}

QCoro::Task<void> LibraryScreenState::offerUpdate() {
    auto env = m_env;
    // Under a UI test the coroutine ends before the delay, so no check is made and no dialog can
    // cover the screen.
    if (env->uiTest()) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    co_await env->delay(kUpdateOfferDelay);
    // Tested before the check as well as after it, so a screen closed during the delay makes no
    // update request.
    if (!alive.alive()) {
        co_return;
    }
    const std::optional<QVariant> update = co_await env->autoCheckUpdate();
    // Whether the home is on top is asked after the check has answered, since a page may have been
    // opened meanwhile. In that case the offer is dropped and not kept for later.
    if (update && alive.alive() && env->homeIsTop()) {
        auto dialog = env->showUpdateDialog(*update);
        co_await dialog;
    }
}
