#pragma once

// The player screen's cast of its item to a receiver: the device picker, the local player paused
// while the receiver plays, play and pause on the receiver, and the stop (the overlay's button,
// the next load, the closing), with the screen's wake lock held while the cast runs.
//
// A start that completes for a cast that is no longer the screen's (stopped by N, P or the back
// button while the receiver was still taking the media) is stopped again, so nothing is left
// playing on the receiver.
//
// Owns: the running cast. After close() nothing more is started and nothing reaches the screen.
// UI thread.

#include "app/async/alive_guard.h"
#include "app/network/cast_target.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AbstractMediaPlayer;
class PlayerCast;

class ScreenCast : public QObject {
    Q_OBJECT

public:
    // What is cast: a stream by its address, else the local file of a library video.
    struct Source {
        std::optional<QString> file;
        std::optional<QUrl> url;
        QString title;
    };

    struct Hooks {
        // The device picker: the chosen receiver, or none.
        std::function<QCoro::Task<std::optional<CastTarget>>()> pickDevice;
        // A cast to the receiver.
        std::function<std::shared_ptr<PlayerCast>(const CastTarget& target)> makeCast;
        // The item's source now, or none when it has neither a file nor an address.
        std::function<std::optional<Source>()> source;
        // Takes (true) or gives back (false) the screen's wake lock; failures are its own.
        std::function<void(bool hold)> holdWakeLock;
        // A short message for the screen.
        std::function<void(const QString& text)> showMessage;
    };

    ScreenCast(AbstractMediaPlayer& player, Hooks hooks, QObject* parent = nullptr);
    ~ScreenCast() override;

    bool casting() const { return m_cast != nullptr; }
    // What the user last asked the receiver to do.
    bool playing() const { return m_playing; }
    // The receiver's name while casting.
    QString deviceName() const;

    // The menu's "Cast to TV": picks a receiver and casts the item from where it is.
    QCoro::Task<void> start();
    // Ends the cast, if any; the local player stays paused where the cast started.
    void stop();
    // Play or pause on the receiver; a failure puts the flag back.
    QCoro::Task<void> togglePlayback();
    // The screen closes: the cast stops without a word to the screen; once.
    void close();

Q_SIGNALS:
    // Casting, the playing flag or the receiver changed.
    void changed();

private:
    void endCast(bool tell);

    AbstractMediaPlayer& m_player;
    Hooks m_hooks;
    std::shared_ptr<PlayerCast> m_cast;
    std::optional<CastTarget> m_target;
    bool m_playing = false;
    bool m_closed = false;
    async::AliveGuard m_alive; // last: dies first
};
