#pragma once

// The crossfade of music: a second player (the tail) finishes the song that ends while the
// shared player already opens the next one at volume 0 and ramps it in. The tail opens the same
// file a little ahead of where the shared player is, starts when the shared player's clock
// reaches that point, lets the controller move on once it surely sounds, and steps its own volume
// down over the time its song has left, as the next song ramps in; whatever happens, the tail
// is disposed of at the end.
//
// Owns: the tail player while it lives and the tail generation. UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class AbstractMediaPlayer;
class ScreenTimers;

// What one crossfade asks of the controller.
struct CrossfadeHooks {
    // The shared player's position, extrapolated between its reports.
    std::function<std::chrono::milliseconds()> positionNow;
    // The song that ends is still the current one and music still holds the player.
    std::function<bool()> wanted;
    // The shared player plays.
    std::function<bool()> playing;
    // Moves the queue on and opens the next song, ramping it in over the given time.
    std::function<void(std::chrono::milliseconds)> advance;
};

// The sound of the song that ends, as the tail takes it over.
struct CrossfadeSound {
    double volume = 100;
    double rate = 1;
    QString filter; // the shared player's audio filter text; empty for none
};

class CrossfadeTail {
public:
    // The tail opens this far ahead of the shared player's position.
    static constexpr std::chrono::milliseconds kHeadStart{450};
    // How often the shared player's clock is read while the tail waits to start.
    static constexpr std::chrono::milliseconds kPoll{15};
    // How far the tail's position runs past its start before the shared player moves on. A
    // newly started output is heard some 50-65 ms after its position starts to run (the
    // latency a fresh sound-server stream reports leaves its start-up out), and moving on cuts
    // the shared player's sound at once, so the tail must already sound by then; meanwhile both
    // play the song.
    static constexpr std::chrono::milliseconds kHeardAfter{150};
    // The tail's share of the song's level until the shared player moves on. Two copies of one
    // song a few milliseconds apart can cancel out where they sound equally loud (a tone in
    // antiphase falls silent); at about half the amplitude beside the full one they never do.
    // libmpv's volume scale is cubic, so 80 % is about half the amplitude.
    static constexpr double kOverlapShare = 0.8;
    // How many polls the shared player waits for the started tail to be heard before it moves
    // on anyway.
    static constexpr int kHeardPolls = 40;
    static constexpr std::chrono::milliseconds kStep{100};
    static constexpr int kMaxSteps = 200;

    explicit CrossfadeTail(ScreenTimers& timers);
    ~CrossfadeTail();

    // One crossfade of the file with `remaining` time left in it. Never throws: a step that
    // fails ends the crossfade, and the tail is disposed of on every path.
    QCoro::Task<void> run(AbstractMediaPlayer& shared, QString file,
                          std::chrono::milliseconds remaining, CrossfadeSound sound,
                          CrossfadeHooks hooks);
    // Silences the tail at once; its crossfade ends and disposes of it.
    void drop();

    // The tail player while one lives (tests).
    AbstractMediaPlayer* tail() const { return m_tail.get(); }

private:
    // The time the tail's song has left at the rate, within one step and the window.
    static std::chrono::milliseconds fadeLength(const AbstractMediaPlayer& tail, double rate,
                                                std::chrono::milliseconds window);

    ScreenTimers& m_timers;
    std::shared_ptr<AbstractMediaPlayer> m_tail;
    quint64 m_gen = 0;
    // Last: dies first, so a crossfade resuming after the object is gone touches nothing.
    async::AliveGuard m_alive;
};
