#pragma once

// The text fields of an MP3's ID3v2 tag for its song row. FFmpeg 5.1 keeps only the first of
// several values ("Rock" of "Rock", NUL, "Pop"); the tag reader keeps them all, joined by "; ",
// so genre groups and split artists see every name. Any thread (the probe worker).

#include "host/platform/media_probe.h"

#include <QString>

class Id3Probe {
public:
    // A tag this large (a big cover) is left to FFmpeg alone.
    static constexpr qint64 kMostTagBytes = qint64{16} << 20;

    // Puts the tag's title, artists, album, album artists and genres into the probe where the
    // file has a readable ID3v2 tag that holds them; the probe's own values stay otherwise.
    static void apply(const QString& path, MediaProbe& probe);
};
