#pragma once

// The Playlists tab of the home screen: the video playlists whose name matches the search;
// opening a playlist's page, renaming and deleting a playlist (its videos stay), and the
// floating button's new playlist. Every change reloads the library.
//
// Owns: its row model. Reaches the screen through its HomeTabHost, which outlives it. UI thread.

#include "app/library/home/home_tab_host.h"
#include "app/library/home/playlist_list_model.h"

#include "app/async/alive_guard.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class PlaylistsTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the home screen")
    Q_PROPERTY(PlaylistListModel* rows READ rows CONSTANT FINAL)

public:
    explicit PlaylistsTabState(HomeTabHost& host, QObject* parent = nullptr);

    PlaylistListModel* rows() { return &m_rows; }

    // Takes the rows from the screen's library and search.
    void update();

    // A tap: the playlist's page with the library's videos, then a reload.
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void rename(int row);
    Q_INVOKABLE void remove(int row);
    // The floating button "New playlist".
    Q_INVOKABLE void createPlaylist();

    QCoro::Task<void> openPlaylist(Playlist playlist);
    QCoro::Task<void> renamePlaylist(Playlist playlist);
    QCoro::Task<void> deletePlaylist(Playlist playlist);
    QCoro::Task<void> promptNewPlaylist();

private:
    HomeTabHost& m_host;
    PlaylistListModel m_rows;
    async::AliveGuard m_alive;
};
