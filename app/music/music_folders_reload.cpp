/*
 * Starts a library load at once when none is running, and otherwise leaves one connection on the
 * library's change signal that starts it later. That static connection is the only record of
 * waiting requests, so several of them end in a single load.
 */
#include "app/music/music_folders_reload.h"

#include "app/async/detach.h"
#include "app/music/music_library.h"

#include <QMetaObject>
#include <QPointer>

namespace {
struct Waiting {
    QPointer<MusicLibrary> library;
    QMetaObject::Connection connection;
};

Waiting& waiting() {
    static Waiting state;
    return state;
}

void start(MusicLibrary& library) {
    async::detach(library.load(), QStringLiteral("music reload after folder change"));
}
} // namespace

void MusicFoldersReload::request() {
    MusicLibrary& library = MusicLibrary::instance();
    if (!library.loading()) {
        start(library);
        return;
    }
    Waiting& state = waiting();
    if (state.connection && state.library == &library) {
        return;
    }
    QObject::disconnect(state.connection);
    state.library = &library;
    state.connection = QObject::connect(&library, &MusicLibrary::changed, &library, [&library] {
        // The signal can arrive while the load still runs; the connection then stays for a later
        // one.
        if (library.loading()) {
            return;
        }
        // Dropped before the new load starts, so that load's own change signals cannot start
        // another.
        QObject::disconnect(waiting().connection);
        waiting().connection = {};
        start(library);
    });
}

bool MusicFoldersReload::pending() {
    const Waiting& state = waiting();
    return static_cast<bool>(state.connection) && state.library;
}
