#pragma once

// Writes new tags into one song's file for the tag editors: reads and parses it (at most 96 MiB)
// and builds the new file image on a worker; frees the file when it plays (MusicController::
// releaseCurrentFile); writes the old and the new image, flushed, into a private temporary folder
// (mode 0700, made for this write and removed after it); asks the library (writeSong) to put the
// new image in place; checks by the file's length that it is there, else puts the old one back
// when the length shows a change; then reopens the song if it was released (the controller
// reopens it only when no other song or load came meanwhile). Writes run one at a time.
//
// Owns: nothing between writes. UI thread.

#include "app/models/media_asset.h"
#include "app/music/tag_field.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class SongTagWriter {
public:
    // Given the fields the file holds, the texts to write. Runs on a worker.
    using FieldTexts =
        std::function<QMap<TagField, QString>(const QMap<TagField, QString>& fromFile)>;
    // Puts the file at `source` in place of the song's file (LibraryService::writeSong).
    using Replace = std::function<QCoro::Task<bool>(QString id, QString source)>;

    // True when the song's file now holds the new tag; false on any failure, the file then as it
    // was (or its old bytes put back).
    static QCoro::Task<bool> write(MediaAssetPtr song, FieldTexts texts,
                                   std::optional<QByteArray> cover, bool removeCover);

    // Replaces LibraryService::writeSong (tests); an empty function restores it.
    static void setReplaceForTesting(Replace replace);
};
