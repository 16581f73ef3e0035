#pragma once

// What the song lists, the selection bar and the song menu do with songs: play them, put them
// after the current song or at the end of the queue, and tell the user so. Free functions; UI
// thread. `context` is the calling screen: a message shows only while it is still there.

#include "app/models/media_asset.h"
#include "app/models/play_item.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

struct DetailRow;

// One play item per song (its id, asset, title, duration and the audio flag).
QList<PlayItem> songItems(const QList<MediaAssetPtr>& songs);

// Plays the songs from `index` through the music controller and opens the music player page;
// with `shuffle` the start is a random song and the rest follow shuffled. Nothing for no songs.
void playSongs(QObject* context, const QList<MediaAssetPtr>& songs, int index,
               bool shuffle = false);

// After the current song / at the end of the queue, then "Will play next" / "Added to the queue"
// with the number given. Nothing for no songs.
void playSongsNext(QObject* context, const QList<MediaAssetPtr>& songs);
void addSongsToQueue(QObject* context, const QList<MediaAssetPtr>& songs);

// A short message replacing the one shown, while the context is still there (not null).
void showMusicToast(QObject* context, const QString& text);

// The ids to a music playlist chosen in a sheet (or a new one); the library reads its playlists
// again when one was chosen.
QCoro::Task<void> addSongsToPlaylist(QObject* context, QList<MediaAssetPtr> songs);

// The songs' files on the clipboard as a file list, with a message; nothing without files.
QCoro::Task<void> shareSongs(QList<MediaAssetPtr> songs);

// The rows of "Song details": name, artist, album, duration, location, size and format; a row
// whose value is unknown is left out (the duration is always there).
QList<DetailRow> songDetailRows(const MediaAsset& song, const std::optional<QString>& file,
                                std::optional<qint64> size);
// The "Song details" dialog; complete when it has closed or the screen went away.
QCoro::Task<void> showSongDetails(QObject* context, MediaAssetPtr song);

// Asks "Delete?" and sends the songs' files to the trash; the deleted ones leave the library,
// "Couldn't delete all of them" when some stayed. True when at least one was deleted.
QCoro::Task<bool> deleteSongs(QObject* context, QList<MediaAssetPtr> songs);

// The songs of the list, in list order, whose ids are among the ids.
QList<MediaAssetPtr> songsWithIds(const QList<MediaAssetPtr>& list, const QStringList& ids);

// A song action of the selection bar on the chosen songs: "addToPlaylist", "share", "delete",
// "playNext" or "addToQueue"; nothing for another name.
void runSongAction(QObject* context, const QString& action, const QList<MediaAssetPtr>& songs);
