/*
 * Collects the home screen's data in one coroutine that pauses at each environment call and checks
 * on waking whether its answer is still wanted. A generation number and the caller's alive token
 * decide that together. Either a filled snapshot comes back with Loaded, or an empty one with the
 * outcome that explains why. Videos and recent entries are filtered only near the end, because the
 * set of hidden ids depends on folders read earlier.
 */
#include "app/library/home/library_loader.h"

#include "app/async/detach.h"
#include "app/library/home/home_logging.h"
#include "app/library/home/library_lists.h"

#include <exception>

QCoro::Task<LibraryLoader::Result> LibraryLoader::load(async::AliveToken alive) {
    // The coroutine keeps its own share of the environment, so the calls below stay valid even
    // when the loader is destroyed during a wait.
    auto env = m_env;
    const quint64 generation = m_loads.next();
    m_latestRunning = true;
    // Still the latest load of a screen that still exists.
    const auto current = [&] { return alive.alive() && m_loads.isCurrent(generation); };
    // The answer of this load; the latest one ending clears `running`.
    const auto ended = [&](Outcome outcome) {
        // A superseded load leaves the flag alone. If load 2 starts while load 1 waits, load 1
        // ends as Stale and running() stays true until load 2 ends.
        if (current()) {
            m_latestRunning = false;
            return outcome;
        }
        return Outcome::Stale;
    };

    bool granted = false;
    try {
        auto asking = env->requestPermission();
        granted = co_await asking;
    } catch (...) {
        granted = false;
    }
    if (!current()) {
        co_return Result{Outcome::Stale, {}};
    }
    if (!granted) {
        co_return Result{ended(Outcome::PermissionDenied), {}};
    }

    Result result;
    LibrarySnapshot& loaded = result.snapshot;
    try {
        auto sorting = env->sortOrder();
        loaded.sortOrder = co_await sorting;
        if (!current()) {
            co_return Result{Outcome::Stale, {}};
        }
        auto sizing = env->videoSizes();
        loaded.sizes = co_await sizing;
        if (!current()) {
            co_return Result{Outcome::Stale, {}};
        }
        // The six run together.
        auto videos = env->allVideos();
        // A QCoro task starts when it is called, so all six are under way before the first
        // co_await below. Awaiting each call directly would run them one after another.
        auto folders = env->folders();
        auto recents = env->recents();
        auto hiddenFolders = env->hiddenFolderIds();
        auto favorites = env->favoriteIds();
        auto playlists = env->playlists();
        QList<MediaAssetPtr> allVideos = co_await videos;
        loaded.folders = co_await folders;
        QList<RecentEntry> allRecents = co_await recents;
        loaded.hiddenFolderIds = co_await hiddenFolders;
        loaded.favoriteIds = co_await favorites;
        loaded.playlists = co_await playlists;
        if (!current()) {
            co_return Result{Outcome::Stale, {}};
        }
        auto hiddenAssets = env->hiddenAssetIds(loaded.folders, loaded.hiddenFolderIds);
        loaded.hiddenAssetIds = co_await hiddenAssets;
        if (!current()) {
            co_return Result{Outcome::Stale, {}};
        }
        auto folderPaths = env->folderPaths(loaded.folders);
        const QHash<QString, QString> paths = co_await folderPaths;
        if (!current()) {
            co_return Result{Outcome::Stale, {}};
        }
        auto createdFolders = env->createdFolders();
        const QStringList created = co_await createdFolders;
        if (!current()) {
            co_return Result{Outcome::Stale, {}};
        }
        loaded.emptyCreatedFolders = LibraryLists::emptyCreatedFolders(created, paths);
        loaded.videos.reserve(allVideos.size());
        // The id is looked up before the pointer is moved out, since a moved-from entry must not
        // be read.
        for (MediaAssetPtr& video : allVideos) {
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
        // The warning is written for a superseded load too, although that load then answers Stale
        // instead of Failed.
        qCWarning(lcHome) << "library load failed:"
                          << async::describeException(std::current_exception());
        co_return Result{ended(Outcome::Failed), {}};
    }
    result.outcome = ended(Outcome::Loaded);
    co_return result;
}
