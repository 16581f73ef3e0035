#pragma once

// The rules that arrange songs: a song's title, the track order within an album, the four
// groupings and the splitting of combined artist names. Pure functions; they may run on any
// thread, one call at a time per list.
//
// Texts "compared as text" are compared code unit by code unit after lower-casing (a missing
// text counts as the empty text); no locale collation. Every grouping collects its groups in the
// order their keys first appear in `songs` and then sorts them by name, compared as text (groups
// with equal names keep that order). Each grouping comes in two forms: over the rows (`infos`),
// working the keys out itself, and over keys worked out before (SongKeys), as the music library
// keeps them per load.

#include "app/music/song_group.h"
#include "app/music/song_keys.h"

#include <QStringList>

#include <functional>
#include <optional>

// The metadata rows of songs by id.
using SongInfos = SongKeys::AudioInfoMap;

// The title in the song's row, else the asset's title.
std::optional<QString> songTitle(const MediaAsset& song, const SongInfos& infos);

// Orders two songs of an album: by track number (disc × 1000 + track) ascending, a song without
// a number after every numbered one, equal numbers by title. The comparison works out each
// song's keys once and keeps them for its later comparisons.
std::function<bool(const MediaAssetPtr&, const MediaAssetPtr&)> trackOrder(const SongInfos& infos);
// The same over keys.
bool trackBefore(const SongKey& a, const SongKey& b);

// Albums: one group per album key ("" for songs without metadata or album), named after the
// album of its first song or "Unknown album" (AppStrings::unknownAlbum); the subtitle is the one
// artist that every song of the group with an artist shares, else none; songs in track order.
QList<SongGroup> groupByAlbum(const QList<MediaAssetPtr>& songs, const SongInfos& infos);
QList<SongGroup> groupByAlbum(const QList<MediaAssetPtr>& songs, const SongKeys& keys);

// Artists: one group per artist text, or with `split` per name of splitArtists; "" for songs
// without an artist, named "Unknown artist"; no subtitle; songs by album (compared as text), then
// in track order.
QList<SongGroup> groupByArtist(const QList<MediaAssetPtr>& songs, const SongInfos& infos,
                               bool split);
QList<SongGroup> groupByArtist(const QList<MediaAssetPtr>& songs, const SongKeys& keys, bool split);

// Genres: the genre text split at ";", trimmed, empty and repeated pieces dropped; a song
// without a piece goes to "", named "Unknown genre"; no subtitle; songs in the given order.
QList<SongGroup> groupByGenre(const QList<MediaAssetPtr>& songs, const SongInfos& infos);
QList<SongGroup> groupByGenre(const QList<MediaAssetPtr>& songs, const SongKeys& keys);

// Folders: one group per folder path ("" when unknown), named after its last non-empty segment
// ("/" and "\" both separate; "/" when there is none); the subtitle is the path (none when
// empty); songs in the given order.
QList<SongGroup> groupByFolder(const QList<MediaAssetPtr>& songs);

// The names in a combined artist text: split at ";", "/", "&", "," and at " feat. ", " ft. ",
// " featuring ", " x " (any case), trimmed, empty pieces and later repeats (case matters)
// dropped; the whole text when nothing is left.
QStringList splitArtists(const QString& text);

// Removes from both ends the white space of the song texts: code points 9 to 13, 32, 0x85, 0xA0,
// 0x1680, 0x2000 to 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000 and the byte-order mark
// 0xFEFF.
QString trimSongText(const QString& text);
