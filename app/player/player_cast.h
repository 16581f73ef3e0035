#pragma once

// What the player screen drives of a cast of its item: start on the receiver, then play, pause
// and stop. The network subsystem's cast session stands behind it (PlayerCastSession); tests hand
// in a recording stand-in. Held in a std::shared_ptr; UI thread.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class PlayerCast {
public:
    virtual ~PlayerCast() = default;

    // Casts the file (a local path) or else the address from the position with the title;
    // completes when the receiver has taken the media, fails when it could not.
    virtual QCoro::Task<void> start(std::optional<QString> file, std::chrono::microseconds position,
                                    QString title, std::optional<QUrl> url) = 0;
    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    // Never fails.
    virtual QCoro::Task<void> stop() = 0;
};
