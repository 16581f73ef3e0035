/*
 * Refreshes the list when the library changes and only its marks when the controller or the
 * selection does, holding rebuild() back until the QML component is complete.
 */
#include "app/music/song_screen_state.h"

#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/song_actions.h"

SongScreenState::SongScreenState(QObject* parent) : QObject(parent), m_songs(m_selection, this) {
    connect(&MusicLibrary::instance(), &MusicLibrary::changed, this, &SongScreenState::refresh);
    connect(&MusicController::instance(), &MusicController::changed, &m_songs,
            &SongListModel::refreshMarks);
    connect(&m_selection, &SongSelection::changed, &m_songs, &SongListModel::refreshMarks);
}

void SongScreenState::componentComplete() {
    // Set first, because refresh() does nothing before it.
    m_complete = true;
    refresh();
}

void SongScreenState::refresh() {
    if (m_complete) {
        rebuild();
        Q_EMIT changed();
    }
}

bool SongScreenState::handleBack() {
    if (!m_selection.active()) {
        return false;
    }
    m_selection.clear();
    return true;
}

void SongScreenState::selectionAction(const QString& action) {
    if (action == u"selectAll") {
        m_selection.setAll(m_songs.ids());
        return;
    }
    // The songs are gathered before the selection is cleared, since its ids would be gone
    // afterwards. They come from the list shown.
    const QList<MediaAssetPtr> chosen = songsWithIds(m_songs.songs(), m_selection.ids());
    m_selection.clear();
    runSongAction(this, action, chosen);
}
