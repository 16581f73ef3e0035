#pragma once

// A song file read whole for the tag editors, with its tag parsed: files longer than 96 MiB are
// not read (their size is checked on the opened file first). Run on a worker: read() blocks on
// the disk. Any thread; a value once read.

#include "app/music/id3.h"

#include <QByteArray>
#include <QString>

#include <optional>

class SongTagFile {
public:
    // The longest song file the editors read.
    static constexpr qint64 kMostBytes = 0x6000000;

    // The file's name (last path element) once it was found and is short enough; the bytes and
    // the tag when it was read and the tag parses.
    QString name;
    QByteArray bytes;
    std::optional<Id3> tag;

    // Whether the file was there and not too long.
    bool found() const { return !name.isEmpty(); }

    static SongTagFile read(const QString& path);
};
