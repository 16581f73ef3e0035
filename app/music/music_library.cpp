/*
 * Loads the songs in steps that may each be overtaken by a newer load, then applies the result in
 * one go and derives the visible list from it. Filters and sort order feed arrange(), which
 * replaces m_songs and raises m_revision; that number decides whether cached or worker-built
 * groupings still fit. Lists such as favourites walk m_songs, while recent songs and playlists
 * look ids up in m_byId and so reach hidden songs too. Coroutines that touch members after a wait
 * first check an alive token, as the library may have gone meanwhile.
 */
#include "app/music/music_library.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/stores/playlist_store.h"
#include "app/music/lyrics_service.h"
#include "app/music/music_controller.h"
#include "app/music/music_favorites_store.h"
#include "app/music/music_logging.h"
#include "app/music/music_m3u.h"
#include "app/music/music_prefs.h"
#include "app/music/music_recent_store.h"
#include "app/music/music_replay_gain.h"
#include "app/music/music_resume_store.h"
#include "app/music/music_sort_label.h"
#include "app/music/song_rules.h"

#include <qcoro/qcorofuture.h>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// Not owned. While set it takes precedence over the application's own library in instance().
MusicLibrary* g_installed = nullptr;

// Runs one store write of a setter; a refusal is logged, the state keeps the change.
template <class Write> void storeWrite(const char* what, Write write) {
    try {
        write();
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "Could not store" << what << ":" << error.what();
    }
}

// Runs one step of forget, keeping the first failure for the end.
template <class Step> void forgetStep(std::exception_ptr& first, Step step) {
    try {
        step();
    } catch (...) {
        // Later failures are dropped here, so the caller sees the one that came first.
        if (!first) {
            first = std::current_exception();
        }
    }
}

// The `count` songs of the list with the largest numbers, largest first, ties in list order.
// Each song's number is worked out once.
template <class NumberOf>
QList<MediaAssetPtr> largestFirst(const QList<MediaAssetPtr>& songs, qsizetype count,
                                  NumberOf numberOf) {
    struct Entry {
        qint64 number;
        qsizetype position;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(songs.size()));
    for (qsizetype i = 0; i < songs.size(); ++i) {
        entries.push_back({numberOf(*songs.at(i)), i});
    }
    // The sort needs an end inside the list: with a count of 100 and 30 songs, all 30 are sorted;
    // with 5000 songs only the top 100 are put in order.
    const auto middle = entries.begin() + std::min<qsizetype>(count, songs.size());
    std::partial_sort(entries.begin(), middle, entries.end(), [](const Entry& a, const Entry& b) {
        // std::partial_sort is not stable, so the position breaks ties. Numbers 5, 9, 5 with a
        // count of 2 give positions 1 and 0, never 1 and 2.
        return a.number != b.number ? a.number > b.number : a.position < b.position;
    });
    QList<MediaAssetPtr> first;
    first.reserve(middle - entries.begin());
    for (auto it = entries.begin(); it != middle; ++it) {
        first.append(songs.at(it->position));
    }
    return first;
}

} // namespace

MusicLibrary::MusicLibrary(QObject* parent) : QObject(parent) {
    // The arrangement may have changed while the worker built the last one's groupings.
    connect(&m_prebuiltWatcher, &QFutureWatcherBase::finished, this, [this] {
        // prebuildGroupings() returns early while a worker runs, so a change made in that time is
        // picked up here. Without this check the newest arrangement would get no prebuilt
        // groupings.
        if (m_prebuiltRevision != m_revision) {
            prebuildGroupings();
        }
    });
}

MusicLibrary::~MusicLibrary() {
    // A test library that is destroyed while installed takes itself out, so instance() does not
    // return a dangling reference.
    if (g_installed == this) {
        g_installed = nullptr;
    }
}

MusicLibrary& MusicLibrary::instance() {
    if (g_installed) {
        return *g_installed;
    }
    // Made once and never deleted, so its destructor does not run among the static destructors at
    // exit.
    static MusicLibrary* own = new MusicLibrary();
    return *own;
}

void MusicLibrary::setInstanceForTesting(MusicLibrary* library) {
    g_installed = library;
}

// ---- loading ----

QCoro::Task<void> MusicLibrary::load() {
    const quint64 generation = m_loads.next();
    const async::AliveToken alive = m_alive.token();
    // The alive test comes first because m_loads is a member: once the library is gone, reading it
    // would touch freed memory.
    const auto superseded = [&] { return !alive.alive() || !m_loads.isCurrent(generation); };

    bool granted = false;
    try {
        // A failed request leaves granted false and is then handled exactly like a refusal.
        granted = co_await LibraryService::requestAudioPermission();
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "Asking for the songs failed:" << error.what();
    }
    if (superseded()) {
        co_return;
    }
    if (!granted) {
        // Only the two flags change on a refusal; songs, keys and options of an earlier load stay
        // in place.
        m_loading = false;
        m_denied = true;
        Q_EMIT changed();
        co_return;
    }

    AudioInfoMap infos;
    try {
        // A failure leaves the map empty and the load carries on with it instead of giving up.
        infos = co_await LibraryService::fetchAudioInfo();
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "The song rows could not be read:" << error.what();
    }
    if (superseded()) {
        co_return;
    }
    QList<MediaAssetPtr> songs = LibraryService::songsFrom(infos);
    // The rows are the first source of songs; the plain list of assets is asked only when they
    // yield none.
    if (songs.isEmpty()) {
        try {
            songs = co_await LibraryService::fetchAllAudio();
        } catch (const std::exception& error) {
            // Always so on the desktop, which has no media library of its own.
            qCDebug(lcMusic) << "No songs from the media library:" << error.what();
            songs.clear();
        }
        if (superseded()) {
            co_return;
        }
    }

    // Lower-casing every text and testing every folder takes tens of milliseconds at 10,000
    // songs: a worker does it on copies (the lists are shared, not copied, until changed).
    // A named future: a temporary lambda inside the awaited expression is not safe with GCC 12.
    QFuture<SongKeys> working =
        QtConcurrent::run([songs, infos] { return SongKeys::of(songs, infos); });
    // The worker reads its captured copies, so the members stay usable on this thread during the
    // wait and are replaced only afterwards.
    SongKeys keys = co_await working;
    if (superseded()) {
        co_return;
    }

    // There is no further wait from here to the changed signal, so two loads cannot mix their
    // results. The controller gets the rows before the next line moves them away.
    MusicController::instance().updateInfo(infos);
    m_infos = std::move(infos);
    m_keys = std::move(keys);

    const QStringList favorites = MusicFavoritesStore::all();
    m_favorites = QSet<QString>(favorites.cbegin(), favorites.cend());
    m_recentIds = MusicRecentStore::all();
    m_playCounts = MusicPlayCountStore::all();
    m_playlists = PlaylistStore::music().all();
    m_sort = MusicPrefs::sort();
    m_hideShort = MusicPrefs::hideShort();
    m_hideRecordings = MusicPrefs::hideRecordings();
    m_splitArtists = MusicPrefs::splitArtists();
    m_fade = MusicPrefs::fade();
    m_excludedFolders = MusicPrefs::excludedFolders();
    // Set before applyReplayGain() runs, so whatever reads replayGain() from there on gets the
    // freshly loaded option.
    m_replayGain = MusicReplayGain::enabled();
    MusicController::instance().applyReplayGain();

    m_allSongs = std::move(songs);
    // Indexes every loaded song, before any filter. recentSongs(), songsOf() and the session
    // restore depend on finding hidden songs here.
    m_byId.clear();
    m_byId.reserve(m_allSongs.size());
    for (const MediaAssetPtr& song : std::as_const(m_allSongs)) {
        m_byId.insert(song->id, song);
    }
    m_loading = false;
    m_denied = false;
    // Needs the new songs, keys, sort order and filter options all in place, so it comes after
    // them.
    arrange();
    Q_EMIT changed();

    // The flag is set before the restore starts, so a second load finishing during it does not
    // start another. A refused or superseded load returns earlier and leaves the restore to a
    // later one.
    if (!m_restored) {
        m_restored = true;
        async::detach(MusicController::instance().restore(m_byId),
                      QStringLiteral("restoring the music session"));
    }
}

// ---- arrangement ----

bool MusicLibrary::isExcluded(const MediaAsset& song) const {
    // A song without a known path cannot be matched to a folder, so it is never excluded.
    if (!song.relativePath) {
        return false;
    }
    for (const QString& folder : m_excludedFolders) {
        // A prefix test, so songs in subfolders of an excluded folder are left out too.
        if (song.relativePath->startsWith(folder)) {
            return true;
        }
    }
    return false;
}

// Works from m_allSongs each time, so songs hidden by one option come back when it is switched
// off. Callers set the option first and emit changed() afterwards.
void MusicLibrary::arrange() {
    QList<MediaAssetPtr> shown;
    shown.reserve(m_allSongs.size());
    const bool excluding = !m_excludedFolders.isEmpty();
    for (const MediaAssetPtr& song : std::as_const(m_allSongs)) {
        // The limit itself passes: a song of 29 seconds is hidden, one of 30 seconds is shown.
        if (m_hideShort && song->durationSeconds < kShortSeconds) {
            continue;
        }
        if (m_hideRecordings && m_keys.at(*song).recording) {
            continue;
        }
        if (excluding && isExcluded(*song)) {
            continue;
        }
        shown.append(song);
    }
    // Sorting after the filters spares ordering songs that are not shown.
    MusicSortLabel::sort(m_sort, shown, m_keys);
    m_songs = std::move(shown);
    revise();
}

void MusicLibrary::revise() {
    // Marks cached groupings as stale without clearing them; grouped() empties the cache at its
    // next use.
    ++m_revision;
    prebuildGroupings();
}

void MusicLibrary::prebuildGroupings() {
    // Nothing is lost by returning: the running worker carries an older revision, and the finished
    // handler starts another build when it sees the difference.
    if (m_prebuilt.isRunning()) {
        return;
    }
    // A use while the last worker ran may have built this arrangement's groupings already.
    if (m_groupCacheRevision == m_revision && m_groupCache.contains(albumsKey()) &&
        m_groupCache.contains(artistsKey())) {
        return;
    }
    // Records which arrangement the worker builds. If m_revision moves from 4 to 5 meanwhile,
    // grouped() ignores the result for 4.
    m_prebuiltRevision = m_revision;
    // The worker gets copies of the songs, keys and option, and touches no member. The cache keys
    // are made here too, so they match the settings at the time of the start.
    m_prebuilt = QtConcurrent::run([songs = m_songs, keys = m_keys, split = m_splitArtists,
                                    albumsKey = albumsKey(), artistsKey = artistsKey()] {
        QHash<QString, QList<SongGroup>> built;
        built.insert(albumsKey, groupByAlbum(songs, keys));
        built.insert(artistsKey, groupByArtist(songs, keys, split));
        return built;
    });
    m_prebuiltWatcher.setFuture(m_prebuilt);
}

template <class Build> QList<SongGroup> MusicLibrary::grouped(const QString& key, Build build) {
    // The cache holds groupings of one revision only. It starts at -1 against revision 0, so the
    // first use always passes through here.
    if (m_groupCacheRevision != m_revision) {
        m_groupCache.clear();
        m_groupCacheRevision = m_revision;
    }
    auto cached = m_groupCache.constFind(key);
    // A future that was never started is not valid, and asking it for a result would be an error;
    // hence the test before result().
    if (cached == m_groupCache.cend() && m_prebuiltRevision == m_revision && m_prebuilt.isValid()) {
        // The worker's build of this arrangement, waited for if it still runs.
        const QHash<QString, QList<SongGroup>> built = m_prebuilt.result();
        for (auto group = built.cbegin(); group != built.cend(); ++group) {
            // A grouping already in the cache belongs to the same revision, so it is kept and not
            // replaced by the worker's equal one.
            if (!m_groupCache.contains(group.key())) {
                m_groupCache.insert(group.key(), group.value());
            }
        }
        // Inserting may rehash the cache and invalidate iterators, so the key is looked up again.
        cached = m_groupCache.constFind(key);
    }
    // Reached for genres and folders, which no worker builds, and for albums or artists whose key
    // changed since the worker started. The build then runs on the calling thread.
    if (cached == m_groupCache.cend()) {
        cached = m_groupCache.insert(key, build());
    }
    return *cached;
}

QString MusicLibrary::albumsKey() const {
    // The label for an unknown album is part of the key, so after a change of language the lookup
    // misses and the groups are built again with the new label.
    return QStringLiteral("album|") + AppStrings::current().unknownAlbum();
}

QString MusicLibrary::artistsKey() const {
    // The option is in the key as well, so split and unsplit artist groups are never taken for
    // each other.
    return QStringLiteral("artist|") + AppStrings::current().unknownArtist() +
           (m_splitArtists ? QStringLiteral("|true") : QStringLiteral("|false"));
}

QList<SongGroup> MusicLibrary::albums() {
    return grouped(albumsKey(), [this] { return groupByAlbum(m_songs, m_keys); });
}

QList<SongGroup> MusicLibrary::artists() {
    return grouped(artistsKey(), [this] { return groupByArtist(m_songs, m_keys, m_splitArtists); });
}

QList<SongGroup> MusicLibrary::genres() {
    return grouped(QStringLiteral("genre|") + AppStrings::current().unknownGenre(),
                   [this] { return groupByGenre(m_songs, m_keys); });
}

QList<SongGroup> MusicLibrary::folders() {
    return grouped(QStringLiteral("folder"), [this] { return groupByFolder(m_songs); });
}

// ---- lists and lookups ----

QList<MediaAssetPtr> MusicLibrary::lastAddedSongs() const {
    return largestFirst(m_songs, kSmartListSize,
                        [this](const MediaAsset& song) { return m_keys.at(song).addedMs; });
}

QList<MediaAssetPtr> MusicLibrary::mostPlayedSongs() const {
    QList<MediaAssetPtr> played;
    for (const MediaAssetPtr& song : m_songs) {
        // A song without an entry counts as 0 and is left out, so the list may be shorter than its
        // limit or empty.
        if (m_playCounts.value(song->id) > 0) {
            played.append(song);
        }
    }
    return largestFirst(played, kSmartListSize,
                        [this](const MediaAsset& song) { return m_playCounts.value(song.id); });
}

QList<MediaAssetPtr> MusicLibrary::recentSongs() const {
    QList<MediaAssetPtr> recent;
    for (const QString& id : m_recentIds) {
        // An id no longer in the library yields a null pointer and is skipped; the saved id itself
        // stays in m_recentIds.
        if (MediaAssetPtr song = m_byId.value(id)) {
            recent.append(std::move(song));
        }
    }
    return recent;
}

QList<MediaAssetPtr> MusicLibrary::favoriteSongs() const {
    QList<MediaAssetPtr> favorites;
    if (m_favorites.isEmpty()) {
        return favorites;
    }
    // Walks the songs rather than the set, because a QSet has no dependable order and the result
    // should follow the chosen sort.
    for (const MediaAssetPtr& song : m_songs) {
        if (m_favorites.contains(song->id)) {
            favorites.append(song);
        }
    }
    return favorites;
}

QList<MediaAssetPtr> MusicLibrary::songsOf(const Playlist& playlist) const {
    QList<MediaAssetPtr> songs;
    for (const QString& id : playlist.items) {
        // Follows the order of the playlist's items, not the library's sort; an id listed twice
        // gives the song twice.
        if (MediaAssetPtr song = m_byId.value(id)) {
            songs.append(std::move(song));
        }
    }
    return songs;
}

int MusicLibrary::hiddenCount() const {
    return static_cast<int>(m_allSongs.size() - m_songs.size());
}

std::optional<QString> MusicLibrary::titleOf(const MediaAsset& song) const {
    return songTitle(song, m_infos);
}

std::optional<Playlist> MusicLibrary::playlist(const QString& id) const {
    for (const Playlist& playlist : m_playlists) {
        if (playlist.id == id) {
            return playlist;
        }
    }
    return std::nullopt;
}

// ---- changes ----

QCoro::Task<void> MusicLibrary::forget(QStringList ids) {
    // A set makes repeated ids harmless and keeps each membership test below cheap for long lists.
    const QSet<QString> gone(ids.cbegin(), ids.cend());
    // Memory is cleaned before the first wait, so the screens lose the songs at once even when a
    // store is slow or fails.
    m_allSongs.removeIf([&](const MediaAssetPtr& song) { return gone.contains(song->id); });
    for (const QString& id : gone) {
        m_byId.remove(id);
        m_favorites.remove(id);
        m_playCounts.remove(id);
    }
    m_keys.remove(gone);
    m_recentIds.removeIf([&](const QString& id) { return gone.contains(id); });
    // Runs after the songs and their keys are both gone, so it looks up keys only for songs that
    // remain.
    arrange();
    MusicController::instance().removeSongs(gone);
    Q_EMIT changed();

    // Taken before the first wait; afterwards it is the only way to tell whether members may still
    // be touched.
    const async::AliveToken alive = m_alive.token();
    std::exception_ptr failure;
    forgetStep(failure, [&] { MusicFavoritesStore::removeAll(gone); });
    forgetStep(failure, [&] { MusicRecentStore::removeAll(gone); });
    forgetStep(failure, [&] { MusicPlayCountStore::removeAll(gone); });
    forgetStep(failure, [&] { MusicResumeStore::removeAll(gone); });
    try {
        co_await LyricsService::forget(gone);
    } catch (...) {
        // forgetStep() takes a plain callable and cannot contain a co_await of this coroutine, so
        // its keep-the-first rule is written out here and below.
        failure = failure ? failure : std::current_exception();
    }
    try {
        co_await PlaylistStore::music().removeFromAll(ids);
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    // The playlists are read again even after a failure, as some of them may have been changed
    // before it.
    if (alive.alive()) {
        reloadPlaylists();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void MusicLibrary::notePlayed(const QString& id) {
    // The member is assigned only when record() returns, so a failed write keeps the previous
    // list. The play count has its own call and is still tried.
    storeWrite("the recent songs", [&] { m_recentIds = MusicRecentStore::record(id); });
    storeWrite("the play counts", [&] { m_playCounts = MusicPlayCountStore::record(id); });
    Q_EMIT changed();
}

void MusicLibrary::toggleFavorite(const QString& id) {
    storeWrite("the favourite songs", [&] {
        // The store decides the new state and the set follows its answer. If it throws, neither
        // branch runs and the set stays as it was.
        if (MusicFavoritesStore::toggle(id)) {
            m_favorites.insert(id);
        } else {
            m_favorites.remove(id);
        }
    });
    Q_EMIT changed();
}

void MusicLibrary::loadFavorites() {
    const QStringList favorites = MusicFavoritesStore::all();
    m_favorites = QSet<QString>(favorites.cbegin(), favorites.cend());
    Q_EMIT changed();
}

void MusicLibrary::reloadPlaylists() {
    m_playlists = PlaylistStore::music().all();
    Q_EMIT changed();
}

QCoro::Task<void> MusicLibrary::setPlaylistSongs(QString id, QStringList ids) {
    for (Playlist& playlist : m_playlists) {
        if (playlist.id == id) {
            // Memory takes the new order before the store does. A failed write reaches the caller
            // through the task, and this copy keeps the new order until the playlists are read
            // again.
            playlist = playlist.copyWith(std::nullopt, ids);
        }
    }
    Q_EMIT changed();
    co_await PlaylistStore::music().setOrder(std::move(id), std::move(ids));
}

QCoro::Task<int> MusicLibrary::addToPlaylist(QString id, QStringList ids) {
    const async::AliveToken alive = m_alive.token();
    const int added = co_await PlaylistStore::music().addVideos(std::move(id), std::move(ids));
    if (alive.alive()) {
        reloadPlaylists();
    }
    co_return added;
}

QCoro::Task<PlaylistImport> MusicLibrary::importPlaylist(QString name, QString text) {
    // Matches against all loaded songs, so hidden ones can be imported too.
    const M3uSongs found = songsInM3u(text, m_allSongs, m_infos);
    PlaylistImport result{found.entries, static_cast<int>(found.ids.size())};
    // Returns before create(), so a text that matches nothing leaves no empty playlist behind.
    if (found.ids.isEmpty()) {
        co_return result;
    }
    const async::AliveToken alive = m_alive.token();
    const Playlist created = co_await PlaylistStore::music().create(std::move(name));
    co_await PlaylistStore::music().addVideos(created.id, found.ids);
    if (alive.alive()) {
        reloadPlaylists();
    }
    co_return result;
}

void MusicLibrary::setFolderExcluded(const QString& folder, bool excluded) {
    if (folder.isEmpty()) {
        return;
    }
    // Works on a local copy, which the store write below uses as well: it saves this very set even
    // if a slot of changed() alters the member first.
    QSet<QString> folders = m_excludedFolders;
    if (excluded) {
        folders.insert(folder);
    } else {
        folders.remove(folder);
    }
    m_excludedFolders = folders;
    arrange();
    Q_EMIT changed();
    storeWrite("the excluded folders", [&] { MusicPrefs::setExcludedFolders(folders); });
}

void MusicLibrary::setSort(MusicSort sort) {
    m_sort = sort;
    arrange();
    Q_EMIT changed();
    storeWrite("the song order", [&] { MusicPrefs::setSort(sort); });
}

void MusicLibrary::setHideShort(bool on) {
    m_hideShort = on;
    arrange();
    Q_EMIT changed();
    storeWrite("the short-song option", [&] { MusicPrefs::setHideShort(on); });
}

void MusicLibrary::setHideRecordings(bool on) {
    m_hideRecordings = on;
    arrange();
    Q_EMIT changed();
    storeWrite("the recordings option", [&] { MusicPrefs::setHideRecordings(on); });
}

void MusicLibrary::setSplitArtists(bool on) {
    // The visible songs and their order do not depend on this option, so a new revision is enough
    // and no filtering or sorting is needed.
    m_splitArtists = on;
    // The artist groups change; the cache is emptied with the others.
    revise();
    Q_EMIT changed();
    storeWrite("the split-artists option", [&] { MusicPrefs::setSplitArtists(on); });
}

void MusicLibrary::setFade(bool on) {
    // Affects neither the list nor the groupings, so the revision stays and the cache remains
    // usable.
    m_fade = on;
    Q_EMIT changed();
    storeWrite("the fade option", [&] { MusicPrefs::setFade(on); });
}

void MusicLibrary::setReplayGain(bool on) {
    m_replayGain = on;
    // Comes after the member is set, for the same reason as in load().
    MusicController::instance().applyReplayGain();
    Q_EMIT changed();
    storeWrite("the replay-gain option", [&] { MusicReplayGain::set(on); });
}
