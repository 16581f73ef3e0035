#pragma once

// The song library that the music screens show: every song of the machine with its metadata
// row, the songs that pass the music options in the chosen order, the album, artist, genre and
// folder groupings, the smart lists, favourites, recent songs, play counts and music playlists.
// It hands the saved session to the music controller once per run, after its first load.
//
// Owns: the songs and rows of the last load that applied, their sort and filter keys (worked out
// once per load), the options, the contents of the music stores as last read, and the groupings
// of the current arrangement. One instance for the life of the application, made at first use
// (tests install their own). UI thread; after each change of the arrangement a worker builds the
// album and artist groupings (the search's first keystroke reads both) from copies, and their
// first use takes the worker's build instead of making them again.
//
// Loads may overlap (a refresh, changed music folders, saved tags): each takes a generation, and
// after every wait a load that a newer one superseded applies nothing. Setters change the state
// and notify at once, then write their store; a refused store write is logged and the state
// keeps the change until the next load.

#include "app/async/alive_guard.h"
#include "app/async/generation.h"
#include "app/library/library_service.h"
#include "app/library/playlist.h"
#include "app/models/media_asset.h"
#include "app/music/music_play_count_store.h"
#include "app/music/music_sort.h"
#include "app/music/song_group.h"
#include "app/music/song_keys.h"

#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What importing a playlist found: the file's entries and how many of them are library songs.
struct PlaylistImport {
    int entries = 0;
    int found = 0;
};

class MusicLibrary : public QObject {
    Q_OBJECT

public:
    using AudioInfoMap = LibraryService::AudioInfoMap;

    // The smart lists hold at most this many songs.
    static constexpr int kSmartListSize = 100;
    // Songs shorter than this many whole seconds are left out while hideShort is on.
    static constexpr qint64 kShortSeconds = 30;

    explicit MusicLibrary(QObject* parent = nullptr);
    ~MusicLibrary() override;

    // The installed library: the application's own unless a test installed another.
    static MusicLibrary& instance();
    // Installs a library (not owned); nullptr restores the application's own.
    static void setInstanceForTesting(MusicLibrary* library);

    // ---- state ----
    // True until the first load has finished, whatever its outcome; false during later loads.
    bool loading() const { return m_loading; }
    // The last load was refused access to the songs.
    bool denied() const { return m_denied; }
    // Every song of the last load, hidden ones included.
    const QList<MediaAssetPtr>& allSongs() const { return m_allSongs; }
    // The songs that pass the filters, in the chosen order.
    const QList<MediaAssetPtr>& songs() const { return m_songs; }
    const AudioInfoMap& infos() const { return m_infos; }
    const QSet<QString>& favorites() const { return m_favorites; }
    // Newest first.
    const QStringList& recentIds() const { return m_recentIds; }
    const MusicPlayCountStore::Counts& playCounts() const { return m_playCounts; }
    const QList<Playlist>& playlists() const { return m_playlists; }

    MusicSort sort() const { return m_sort; }
    bool hideShort() const { return m_hideShort; }
    bool hideRecordings() const { return m_hideRecordings; }
    bool splitArtists() const { return m_splitArtists; }
    bool fade() const { return m_fade; }
    bool replayGain() const { return m_replayGain; }
    const QSet<QString>& excludedFolders() const { return m_excludedFolders; }

    // ---- lists and lookups ----
    // The newest 100 of songs() by date added.
    QList<MediaAssetPtr> lastAddedSongs() const;
    // The 100 most played of songs(), most played first; never-played songs are not in it.
    QList<MediaAssetPtr> mostPlayedSongs() const;
    // The recent songs still in the library, newest first, hidden ones included.
    QList<MediaAssetPtr> recentSongs() const;
    // The favourites among songs(), in its order.
    QList<MediaAssetPtr> favoriteSongs() const;
    // The playlist's songs still in the library, hidden ones included.
    QList<MediaAssetPtr> songsOf(const Playlist& playlist) const;
    // How many songs the filters leave out.
    int hiddenCount() const;
    // The title in the song's row, else the asset's title.
    std::optional<QString> titleOf(const MediaAsset& song) const;
    bool isFavorite(const QString& id) const { return m_favorites.contains(id); }
    std::optional<Playlist> playlist(const QString& id) const;

    // The groupings of songs(), each built at its first use after a change of the arrangement
    // or of splitArtists.
    QList<SongGroup> albums();
    QList<SongGroup> artists();
    QList<SongGroup> genres();
    QList<SongGroup> folders();

    // ---- changes ----
    // (Re)loads the songs, their rows, the stores' contents and the options; never fails.
    virtual QCoro::Task<void> load();
    // Drops songs deleted from the machine from the library, the queue, favourites, recent songs,
    // play counts, resume positions, saved lyrics and the music playlists. Every store is asked
    // even when an earlier one fails; the first failure is rethrown after all were asked.
    QCoro::Task<void> forget(QStringList ids);
    // The song started playing: recent songs and its play count.
    void notePlayed(const QString& id);
    void toggleFavorite(const QString& id);
    // Reads the favourites again.
    void loadFavorites();
    // Reads the music playlists again.
    void reloadPlaylists();
    // Gives the playlist these songs in this order. Fails with PreferenceWriteError.
    QCoro::Task<void> setPlaylistSongs(QString id, QStringList ids);
    // Appends the songs the playlist lacks; how many were added. Fails with PreferenceWriteError.
    QCoro::Task<int> addToPlaylist(QString id, QStringList ids);
    // Makes a playlist of the library songs that the M3U text names; nothing is made when it
    // names none. Fails with PreferenceWriteError.
    QCoro::Task<PlaylistImport> importPlaylist(QString name, QString text);
    // Leaves the songs under the folder path out (or lets them back); an empty path does nothing.
    void setFolderExcluded(const QString& folder, bool excluded);
    void setSort(MusicSort sort);
    void setHideShort(bool on);
    void setHideRecordings(bool on);
    void setSplitArtists(bool on);
    void setFade(bool on);
    void setReplayGain(bool on);

Q_SIGNALS:
    // Anything of the state changed.
    void changed();

private:
    // Filters and sorts allSongs into songs and moves the revision on; does not notify.
    void arrange();
    bool isExcluded(const MediaAsset& song) const;
    template <class Build> QList<SongGroup> grouped(const QString& key, Build build);
    // The cache keys of the album and artist groupings as the options stand.
    QString albumsKey() const;
    QString artistsKey() const;
    // Moves the revision on and has a worker build the new arrangement's album and artist
    // groupings (one worker at a time: a change while it runs starts the next when it ends).
    void revise();
    void prebuildGroupings();

    bool m_loading = true;
    bool m_denied = false;
    QList<MediaAssetPtr> m_allSongs;
    QList<MediaAssetPtr> m_songs;
    QHash<QString, MediaAssetPtr> m_byId;
    AudioInfoMap m_infos;
    SongKeys m_keys;
    QSet<QString> m_favorites;
    QStringList m_recentIds;
    MusicPlayCountStore::Counts m_playCounts;
    QList<Playlist> m_playlists;

    MusicSort m_sort = MusicSort::titleAZ;
    bool m_hideShort = true;
    bool m_hideRecordings = true;
    bool m_splitArtists = false;
    bool m_fade = true;
    bool m_replayGain = false;
    QSet<QString> m_excludedFolders;

    bool m_restored = false;
    int m_revision = 0;
    QHash<QString, QList<SongGroup>> m_groupCache;
    int m_groupCacheRevision = -1;
    QFuture<QHash<QString, QList<SongGroup>>> m_prebuilt;
    // Tells this thread when the worker ends; going with the library, it tells nothing after.
    QFutureWatcher<QHash<QString, QList<SongGroup>>> m_prebuiltWatcher;
    int m_prebuiltRevision = -1;

    async::Generation m_loads;
    // Last: dies first, so a load resuming after the library is gone touches nothing.
    async::AliveGuard m_alive;
};
