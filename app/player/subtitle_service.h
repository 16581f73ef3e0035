#pragma once

// The subtitle files that lie beside a video file. Static and stateless: the listing reads the
// file system and may wait on a slow disk, so the player runs it off the UI thread (listAsync).

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

class SubtitleService {
public:
    // The .srt and .vtt files in the video's own folder (not its subfolders) whose name without
    // its extension, ignoring case, is the video's name without its extension or begins with it
    // followed by "." (Movie.mkv: movie.srt, Movie.en.srt, MOVIE.forced.vtt), as absolute paths
    // in name order. Empty when the folder does not exist; a listing that fails part-way gives
    // what it found before. Any thread.
    static QStringList findSidecarSubtitles(const QString& videoFile);
    // The same on a worker thread, answered on the caller's event loop.
    static QCoro::Task<QStringList> findSidecarSubtitlesAsync(QString videoFile);
};
