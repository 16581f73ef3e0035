#pragma once

// Song playlists as M3U text, written for sharing and read from a file the user chose. Pure
// functions; any thread.
//
// Writing: "#EXTM3U", then for each song "#EXTINF:<whole seconds>,<artist - title or title>" and
// its path (the row's file path, else the asset's folder and title), every line ending in a line
// feed. Control characters of the display name become spaces, and a song whose path is empty or
// holds a line break is left out, so every song stays exactly one entry when read back.
//
// Reading: every line that is neither blank nor a comment ("#...") is an entry; an entry is
// looked up by its path ("\" read as "/", a "file://" address percent-decoded), then by its file
// name in lower case.

#include "app/music/song_keys.h"

#include <QList>
#include <QString>
#include <QStringList>

// What reading found: how many entries the text has and the ids of the songs they name, in
// entry order, each once.
struct M3uSongs {
    int entries = 0;
    QStringList ids;
};

QString playlistToM3u(const QList<MediaAssetPtr>& songs, const SongKeys::AudioInfoMap& infos);

M3uSongs songsInM3u(const QString& text, const QList<MediaAssetPtr>& library,
                    const SongKeys::AudioInfoMap& infos);
