#pragma once

// The gapless change of music: the song after the current one is appended to the shared
// player's playlist once the current one has played a while, so that libmpv (with
// "prefetch-playlist") reads ahead and moves on to it without a gap. The controller adopts the
// entry when the player has moved on, and this class then removes the finished one.
//
// Steps never overlap: each runs on a serial queue behind the earlier ones and starts by asking
// the controller what it wants now (PreloadWish); a step made before a newer sync gives up.
//
// Owns: the preloaded song's id, the pending flag, the generations and the serial queue of steps.
// UI thread.

#include "app/async/alive_guard.h"
#include "app/async/serial_queue.h"
#include "app/models/play_item.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AbstractMediaPlayer;

// What the controller wants preloaded when a step runs.
struct PreloadWish {
    bool allowed = false;         // music holds the player and no load runs
    std::optional<PlayItem> song; // the library song to preload, or none
    bool ready = false;           // the current song plays and has played long enough
};

class MusicPreload {
public:
    using PlayerSource = std::function<AbstractMediaPlayer&()>;
    using Wish = std::function<PreloadWish()>;

    // The current song plays this long before the next one is appended.
    static constexpr std::chrono::seconds kLeadIn{3};

    MusicPreload(PlayerSource player, Wish wish);
    ~MusicPreload();

    // Brings the player's playlist in line with the wish: withdraws a preloaded song that is no
    // longer wanted and appends the wanted one once the wish is ready (else it turns pending, and
    // the controller syncs again when the song has played long enough).
    void sync();
    // A new load replaces the player's playlist: nothing is preloaded or pending any more.
    void withdraw();
    // The player moved on to the preloaded song: its id, which is no longer preloaded.
    std::optional<QString> takeOver();
    // After an adoption: removes the finished entry 0 while the player still plays entry 1 and
    // `current()` holds (the adopting load was not superseded). Errors are ignored.
    void dropFinished(std::function<bool()> current);

    const std::optional<QString>& preloadedId() const { return m_preloadedId; }
    bool pending() const { return m_pending; }
    // No step runs or waits (tests).
    bool isIdle() const { return m_chain.isIdle(); }

private:
    QCoro::Task<void> step(quint64 gen);
    QCoro::Task<void> dropStep(std::function<bool()> current);

    PlayerSource m_player;
    Wish m_wish;
    std::optional<QString> m_preloadedId;
    bool m_pending = false;
    quint64 m_gen = 0;
    // Raised by every withdrawal: an append answered after it went into a replaced playlist.
    quint64 m_epoch = 0;
    async::SerialQueue m_chain;
    // Last: dies first, so a step resuming after the object is gone touches nothing.
    async::AliveGuard m_alive;
};
