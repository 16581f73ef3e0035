/*
 * Shows the host's playlists whose names match the search, and runs the actions on them as
 * detached coroutines. An action takes its playlist from the row, waits for a page or a dialog,
 * lets the environment store any change and then has the host reload the library. The rows are
 * never edited directly; they change only through update().
 */
#include "app/library/home/playlists_tab_state.h"

#include "app/async/detach.h"
#include "app/library/home/library_lists.h"

PlaylistsTabState::PlaylistsTabState(HomeTabHost& host, QObject* parent)
    : QObject(parent), m_host(host) {}

void PlaylistsTabState::update() {
    const QString query = m_host.query();
    QList<Playlist> shown;
    for (const Playlist& playlist : m_host.library().playlists) {
        if (LibraryLists::matches(query, playlist.name)) {
            shown.append(playlist);
        }
    }
    // The search narrows the playlists by name alone; their videos are still counted against the
    // host's whole id map.
    m_rows.setPlaylists(shown, m_host.assetsById());
}

void PlaylistsTabState::open(int row) {
    // The row is resolved to a playlist before any wait, because a reload meanwhile may move or
    // remove rows. A row out of range does nothing.
    if (std::optional<Playlist> playlist = m_rows.playlistAt(row)) {
        async::detach(openPlaylist(std::move(*playlist)), QStringLiteral("playlists tab open"));
    }
}

void PlaylistsTabState::rename(int row) {
    if (std::optional<Playlist> playlist = m_rows.playlistAt(row)) {
        async::detach(renamePlaylist(std::move(*playlist)), QStringLiteral("playlists tab rename"));
    }
}

void PlaylistsTabState::remove(int row) {
    if (std::optional<Playlist> playlist = m_rows.playlistAt(row)) {
        async::detach(deletePlaylist(std::move(*playlist)), QStringLiteral("playlists tab delete"));
    }
}

void PlaylistsTabState::createPlaylist() {
    async::detach(promptNewPlaylist(), QStringLiteral("playlists tab new playlist"));
}

QCoro::Task<void> PlaylistsTabState::openPlaylist(Playlist playlist) {
    // Taken before the first wait, so that it can be asked afterwards without touching this
    // object.
    const async::AliveToken alive = m_alive.token();
    // This shared pointer keeps the environment alive through the waits, even if the tab goes
    // first.
    auto env = m_host.environment();
    auto opening = env->openPlaylist(playlist.id, playlist.name, m_host.library().videos);
    co_await opening;
    if (alive.alive()) {
        co_await m_host.loadLibrary();
    }
}

QCoro::Task<void> PlaylistsTabState::renamePlaylist(Playlist playlist) {
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    auto prompting = env->promptPlaylistName(this, playlist.name);
    const std::optional<QString> name = co_await prompting;
    if (!name) {
        co_return;
    }
    // Uses only the coroutine's own values, so a confirmed name is stored even if the tab has
    // gone; just the reload needs the tab.
    auto renaming = env->renamePlaylist(playlist.id, *name);
    co_await renaming;
    if (alive.alive()) {
        co_await m_host.loadLibrary();
    }
}

QCoro::Task<void> PlaylistsTabState::deletePlaylist(Playlist playlist) {
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    auto confirming = env->confirmDeletePlaylist(this, playlist.name);
    // Declining ends here, with nothing deleted and no reload.
    if (!co_await confirming) {
        co_return;
    }
    auto deleting = env->deletePlaylist(playlist.id);
    co_await deleting;
    if (alive.alive()) {
        co_await m_host.loadLibrary();
    }
}

QCoro::Task<void> PlaylistsTabState::promptNewPlaylist() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    // Passes no current name, where a rename passes the existing one.
    auto prompting = env->promptPlaylistName(this, std::nullopt);
    const std::optional<QString> name = co_await prompting;
    if (!name) {
        co_return;
    }
    auto creating = env->createPlaylist(*name);
    co_await creating;
    if (alive.alive()) {
        co_await m_host.loadLibrary();
    }
}
