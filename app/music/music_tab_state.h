#pragma once

// The music section of the home screen: the songs of the music library in eight tabs (songs,
// albums, artists, genres, folders, playlists, favourites, recent), the song search over them,
// the selection of songs, the library's options and the music playlists. The home screen hands
// it the back key (handleBack): a selection is cleared first, then an open search closed.
//
// The search of a query runs once per list of the library: a rebuild while results show asks
// the memo, and a keystroke compares against per-song texts lower-cased once per list.
//
// Owns: its selection and its list models. Follows the library, the controller and the
// selection while it lives. UI thread.

#include "app/async/alive_guard.h"
#include "app/models/media_asset.h"
#include "app/music/music_playlist_list_model.h"
#include "app/music/song_group_list_model.h"
#include "app/music/song_list_model.h"
#include "app/music/song_selection.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <vector>

class MusicTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged FINAL)
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged FINAL)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY searchChanged FINAL)
    Q_PROPERTY(bool showResults READ showResults NOTIFY searchChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY libraryChanged FINAL)
    Q_PROPERTY(bool ready READ ready NOTIFY libraryChanged FINAL)
    Q_PROPERTY(QString songsEmptyMessage READ songsEmptyMessage NOTIFY libraryChanged FINAL)
    Q_PROPERTY(bool hideShort READ hideShort NOTIFY libraryChanged FINAL)
    Q_PROPERTY(bool hideRecordings READ hideRecordings NOTIFY libraryChanged FINAL)
    Q_PROPERTY(bool splitArtists READ splitArtists NOTIFY libraryChanged FINAL)
    Q_PROPERTY(bool replayGain READ replayGain NOTIFY libraryChanged FINAL)
    Q_PROPERTY(bool fade READ fade NOTIFY libraryChanged FINAL)
    Q_PROPERTY(QStringList excludedFolders READ excludedFolders NOTIFY libraryChanged FINAL)
    Q_PROPERTY(SongSelection* selection READ selection CONSTANT FINAL)
    Q_PROPERTY(SongListModel* songs READ songs CONSTANT FINAL)
    Q_PROPERTY(SongListModel* favorites READ favorites CONSTANT FINAL)
    Q_PROPERTY(SongListModel* recent READ recent CONSTANT FINAL)
    Q_PROPERTY(SongListModel* results READ results CONSTANT FINAL)
    Q_PROPERTY(SongGroupListModel* albums READ albums CONSTANT FINAL)
    Q_PROPERTY(SongGroupListModel* artists READ artists CONSTANT FINAL)
    Q_PROPERTY(SongGroupListModel* genres READ genres CONSTANT FINAL)
    Q_PROPERTY(SongGroupListModel* folders READ folders CONSTANT FINAL)
    Q_PROPERTY(SongGroupListModel* resultArtists READ resultArtists CONSTANT FINAL)
    Q_PROPERTY(SongGroupListModel* resultAlbums READ resultAlbums CONSTANT FINAL)
    Q_PROPERTY(MusicPlaylistListModel* playlists READ playlists CONSTANT FINAL)

public:
    // The tabs, in their order.
    enum Tab { Songs, Albums, Artists, Genres, Folders, Playlists, Favorites, Recent };
    Q_ENUM(Tab)
    // Matching artists and albums shown per query.
    static constexpr int kGroupMatches = 4;

    explicit MusicTabState(QObject* parent = nullptr);
    ~MusicTabState() override;

    int tab() const { return m_tab; }
    // Every change of tab clears the selection.
    void setTab(int tab);
    bool searching() const { return m_searching; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // Searching and the query holds more than white space.
    bool showResults() const;
    bool loading() const;
    bool ready() const;
    QString songsEmptyMessage() const;
    bool hideShort() const;
    bool hideRecordings() const;
    bool splitArtists() const;
    bool replayGain() const;
    bool fade() const;
    // Sorted by plain comparison.
    QStringList excludedFolders() const;

    SongSelection* selection() { return &m_selection; }
    SongListModel* songs() { return &m_songs; }
    SongListModel* favorites() { return &m_favorites; }
    SongListModel* recent() { return &m_recent; }
    SongListModel* results() { return &m_results; }
    SongGroupListModel* albums() { return &m_albums; }
    SongGroupListModel* artists() { return &m_artists; }
    SongGroupListModel* genres() { return &m_genres; }
    SongGroupListModel* folders() { return &m_folders; }
    SongGroupListModel* resultArtists() { return &m_resultArtists; }
    SongGroupListModel* resultAlbums() { return &m_resultAlbums; }
    MusicPlaylistListModel* playlists() { return &m_playlists; }

    // The songs the selection bar acts on: the matching songs while results show, else the
    // favourite or recent songs on their tabs, else the library's songs.
    QList<MediaAssetPtr> listed() const;
    // The songs of the library that match the query (trimmed, lower-cased) in their order.
    QList<MediaAssetPtr> matchingSongs();

    // The back key: clears the selection, else closes the search; false when neither was open.
    Q_INVOKABLE bool handleBack();
    // Opens the search, or closes it and empties the query.
    Q_INVOKABLE void toggleSearch();
    Q_INVOKABLE void refresh();

    // The "More" menu's switches.
    Q_INVOKABLE void toggleHideShort();
    Q_INVOKABLE void toggleHideRecordings();
    Q_INVOKABLE void toggleSplitArtists();
    Q_INVOKABLE void toggleReplayGain();
    Q_INVOKABLE void toggleFade();
    Q_INVOKABLE void showFolder(const QString& folder);
    // The sort sheet; the chosen order goes to the library.
    Q_INVOKABLE void pickSort();
    // The dialog of the folders left out, each with "Show".
    Q_INVOKABLE void showExcludedFolders();

    // Screens: a group of the tab's grouping or of the search results ("album", "artist",
    // "genre", "folder"), a shortcut (0 history, 1 last added, 2 most played, 3 favourites) and
    // a playlist.
    Q_INVOKABLE void openGroup(const QString& kind, int row);
    Q_INVOKABLE void openResultGroup(const QString& kind, int row);
    Q_INVOKABLE void openShortcut(int shortcut);
    Q_INVOKABLE void openPlaylist(const QString& id);
    // Leaves the folder of the Folders tab's row out of Music, with "Undo".
    Q_INVOKABLE void excludeFolder(int row);

    // The music playlists.
    Q_INVOKABLE void createPlaylist();
    Q_INVOKABLE void renamePlaylist(const QString& id);
    Q_INVOKABLE void deletePlaylist(const QString& id);
    // The file an export suggests: the playlist's export name in the documents folder (an
    // empty URL for a playlist that is gone).
    Q_INVOKABLE QUrl exportUrl(const QString& id) const;
    // Writes the playlist's library songs as M3U to the chosen file.
    Q_INVOKABLE void exportPlaylistTo(const QString& id, const QUrl& file);
    // Picks an M3U file and makes a playlist of the library songs it names.
    Q_INVOKABLE void importPlaylist();
    QCoro::Task<void> importPlaylistFrom(QString path);

    // The selection bar: "selectAll", "addToPlaylist", "share", "delete", "playNext",
    // "addToQueue".
    Q_INVOKABLE void selectionAction(const QString& action);

Q_SIGNALS:
    void tabChanged();
    void searchChanged();
    void libraryChanged();

private:
    // Per song of a list: its display title, the asset's title, artist and album, lower-cased.
    struct SearchTexts {
        std::array<QString, 4> texts;
    };

    void onLibraryChanged();
    void updateGroups();
    void rebuildResults();
    void refreshMarks();
    void ensureSearchTexts();
    QString trimmedQuery() const;

    int m_tab = Songs;
    // The album, artist, genre and folder tabs shown so far.
    std::array<bool, 4> m_groupTabsShown{};
    bool m_searching = false;
    QString m_query;

    SongSelection m_selection;
    SongListModel m_songs;
    SongListModel m_favorites;
    SongListModel m_recent;
    SongListModel m_results;
    SongGroupListModel m_albums;
    SongGroupListModel m_artists;
    SongGroupListModel m_genres;
    SongGroupListModel m_folders;
    SongGroupListModel m_resultArtists;
    SongGroupListModel m_resultAlbums;
    MusicPlaylistListModel m_playlists;

    // The list the search texts were built from, and the list of the memo's search. Holding a
    // share of each keeps its data alive, so the same data means the same list.
    QList<MediaAssetPtr> m_textsOf;
    std::vector<SearchTexts> m_texts;
    QList<MediaAssetPtr> m_memoOf;
    QString m_memoQuery;
    QList<MediaAssetPtr> m_memoResult;

    async::AliveGuard m_alive;
};
