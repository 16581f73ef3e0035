#pragma once

// Putting items into playlists: addToPlaylist asks in a sheet which playlist (video playlists,
// or music playlists with `music`) receives the ids, with a way to make a new one, and
// promptPlaylistName asks for a new playlist's name or a new name. Free functions; UI thread.
// `context` is the calling screen: messages show only while it is still there.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The named arguments of addToPlaylist.
struct AddToPlaylistOptions {
    bool music = false;
};

// True when the ids were handed to a playlist (also when all were there already, "Already in
// that playlist"); false when nothing was chosen. Says "Added n to "name"" otherwise.
QCoro::Task<bool> addToPlaylist(QObject* context, QStringList ids,
                                AddToPlaylistOptions options = {});

// "New playlist" / "Create", or with an initial name "Rename" / "Save" with that name selected;
// at most 50 characters, an empty name refused with "Enter a name". The trimmed name, or none.
QCoro::Task<std::optional<QString>> promptPlaylistName(QObject* context,
                                                       std::optional<QString> initial = {});
