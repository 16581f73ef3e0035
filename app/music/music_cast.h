#pragma once

// What the music controller drives of a cast of the current song: start on the receiver, then
// play, pause and stop. The network subsystem's cast session stands behind it
// (MusicCastSession); tests hand in a recording stand-in. Held in a std::shared_ptr; UI thread.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class MusicCast {
public:
    virtual ~MusicCast() = default;

    // Casts the file (a local path) or else the address from the position with the title;
    // completes when the receiver has taken the song, fails when it could not.
    virtual QCoro::Task<void> start(std::optional<QString> file, std::chrono::microseconds position,
                                    QString title, std::optional<QUrl> url) = 0;
    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    // Never fails.
    virtual QCoro::Task<void> stop() = 0;
};
