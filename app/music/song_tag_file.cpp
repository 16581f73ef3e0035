/*
 * Reads a song whole and parses its tag, handing back a partly filled value where a step fails, so
 * callers test found() or the tag instead of catching an error.
 */
#include "app/music/song_tag_file.h"

#include "app/music/music_logging.h"

#include <QFile>
#include <QFileInfo>

SongTagFile SongTagFile::read(const QString& path) {
    SongTagFile song;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostBytes) {
        return song;
    }
    song.name = QFileInfo(path).fileName();
    // One byte past the limit is asked for, so a file that has grown gives an oversized result
    // instead of a silently cut one.
    song.bytes = file.read(kMostBytes + 1);
    if (song.bytes.size() > kMostBytes) {
        // It grew after it was opened.
        song.bytes.clear();
        return song;
    }
    song.tag = Id3::read(song.bytes);
    if (!song.tag) {
        qCDebug(lcMusic) << "a song's tag cannot be edited:" << path;
    }
    return song;
}
