#pragma once

// The lyrics of songs: for now only the entry point the music library calls when songs leave
// it. Static; UI thread.

#include <qcoro/qcorotask.h>

#include <QSet>
#include <QString>

class LyricsService {
public:
    LyricsService() = delete;

    // Removes the saved lyrics of the songs; failures are not reported. No lyrics are saved yet,
    // so there is nothing to remove.
    static QCoro::Task<void> forget(QSet<QString> ids);
};
