/*
 * Shows one playlist's songs and turns drags, removals and selection actions into a new id list
 * for the library. The rows hold what songsOf() returns, while edits start from the playlist's
 * stored items, so stored ids without a row survive a reorder or a removal. Each edit looks the
 * playlist up again and does nothing when it is gone.
 */
#include "app/music/music_playlist_screen_state.h"

#include "app/async/detach.h"
#include "app/music/music_library.h"
#include "app/music/song_actions.h"
#include "app/shell/navigator.h"

#include <QSet>

MusicPlaylistScreenState::MusicPlaylistScreenState(QObject* parent) : SongScreenState(parent) {}

// The id is set before the refresh because rebuild() looks the playlist up by it.
void MusicPlaylistScreenState::setPlaylistId(const QString& id) {
    m_playlistId = id;
    refresh();
}

// Only the slots of shown ids are refilled, in their new order; the others keep their place. With
// stored a, x, b, c and shown a, b, c, moving 0 to 2 gives the order b, c, a and the result b, x,
// c, a.
QStringList MusicPlaylistScreenState::reordered(const QStringList& stored, const QStringList& shown,
                                                int from, int to) {
    if (from < 0 || to < 0 || from >= shown.size() || to >= shown.size()) {
        return stored;
    }
    QStringList order = shown;
    order.move(from, to);
    const QSet<QString> onScreen(shown.cbegin(), shown.cend());
    QStringList out;
    out.reserve(stored.size());
    qsizetype next = 0;
    for (const QString& id : stored) {
        if (onScreen.contains(id) && next < order.size()) {
            out.append(order[next++]);
        } else if (!onScreen.contains(id)) {
            out.append(id);
        }
    }
    return out;
}

void MusicPlaylistScreenState::rebuild() {
    const MusicLibrary& library = MusicLibrary::instance();
    const std::optional<Playlist> playlist = library.playlist(m_playlistId);
    m_name = playlist ? playlist->name : QString();
    m_songs.setSongs(playlist ? library.songsOf(*playlist) : QList<MediaAssetPtr>());
    // Keeps the order before a drag: dragMove() shifts only the model's rows, and drop() counts
    // its indexes in this list.
    m_shown = m_songs.ids();
}

void MusicPlaylistScreenState::dragMove(int from, int to) {
    m_songs.moveRow(from, to);
}

void MusicPlaylistScreenState::drop(int from, int gap) {
    const std::optional<Playlist> playlist = MusicLibrary::instance().playlist(m_playlistId);
    // A gap lies between rows, so it may equal the size: three rows have gaps 0 to 3.
    if (!playlist || from < 0 || from >= m_shown.size() || gap < 0 || gap > m_shown.size()) {
        return;
    }
    store(reordered(playlist->items, m_shown, from, droppedAt(from, gap)));
}

void MusicPlaylistScreenState::removeAt(int row) {
    const QString id = m_songs.idAt(row);
    const std::optional<Playlist> playlist = MusicLibrary::instance().playlist(m_playlistId);
    if (id.isEmpty() || !playlist) {
        return;
    }
    QStringList ids = playlist->items;
    // Removes every occurrence of the id, not just the tapped row's.
    ids.removeAll(id);
    store(ids);
}

void MusicPlaylistScreenState::addSongs() {
    async::detach(Navigator::instance().push(QStringLiteral("MusicSongPicker"),
                                             {{QStringLiteral("playlistId"), m_playlistId}}),
                  QStringLiteral("music song picker"));
}

void MusicPlaylistScreenState::selectionAction(const QString& action) {
    if (action != u"removeFromPlaylist") {
        SongScreenState::selectionAction(action);
        return;
    }
    // The chosen songs are collected before the selection is cleared, since the lookup needs its
    // ids.
    const QList<MediaAssetPtr> chosen = songsWithIds(m_songs.songs(), m_selection.ids());
    m_selection.clear();
    const std::optional<Playlist> playlist = MusicLibrary::instance().playlist(m_playlistId);
    if (!playlist) {
        return;
    }
    QSet<QString> gone;
    for (const MediaAssetPtr& song : chosen) {
        gone.insert(song->id);
    }
    QStringList ids;
    for (const QString& id : playlist->items) {
        if (!gone.contains(id)) {
            ids.append(id);
        }
    }
    store(ids);
}

void MusicPlaylistScreenState::store(QStringList ids) {
    // The library notifies at once, so the rows follow without waiting for the store.
    async::detach(MusicLibrary::instance().setPlaylistSongs(m_playlistId, std::move(ids)),
                  QStringLiteral("music playlist order"));
}
