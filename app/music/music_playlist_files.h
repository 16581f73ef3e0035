#pragma once

// The files of music playlists: the name an export suggests, writing an export, and reading an
// M3U file for an import. The file work runs on a worker thread. Static; called on the UI thread.

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

class MusicPlaylistFiles {
public:
    MusicPlaylistFiles() = delete;

    // Files larger than this are not read as playlists (a video picked by mistake).
    static constexpr qint64 kMaxImportBytes = 8 * 1024 * 1024;

    // The playlist's name with \ / : * ? " < > | replaced by "_", and ".m3u".
    static QString exportName(const QString& playlistName);

    // Writes the text as UTF-8 in place of the file, atomically; false when it could not.
    static QCoro::Task<bool> write(QString path, QString text);

    // The file's text (UTF-8, malformed sequences replaced); none when it cannot be read or is
    // larger than kMaxImportBytes, which is not read at all.
    static QCoro::Task<std::optional<QString>> read(QString path);
};
