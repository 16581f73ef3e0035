#pragma once

// The music sleep timer: after its time the music fades out and pauses, the fade lasting half
// the time under kSleepHalfBelow and kSleepFade otherwise, so the wait is the time less the fade;
// or the end-of-song mode, which stops at the end of the current song. It runs on the services'
// timers; `due` gets the fade's length on the event loop's next turn after the wait, so it may
// set the timer again. Part of one MusicController. UI thread.

#include "app/async/alive_guard.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ScreenTimer;
class ScreenTimers;

class MusicSleepTimer {
public:
    static constexpr std::chrono::seconds kSleepHalfBelow{20};
    static constexpr std::chrono::seconds kSleepFade{10};

    // `context` is the object `due` runs for (the event loop's next turn goes through it).
    MusicSleepTimer(ScreenTimers& timers, QObject* context,
                    std::function<void(std::chrono::microseconds fadeLength)> due);
    ~MusicSleepTimer();

    // Replaces the timer: one ending after `after`, the end-of-song mode, or (neither) none.
    void set(std::optional<std::chrono::milliseconds> after, bool atEnd);
    // The wait is over: no time is counting any more.
    void reached() { m_at.reset(); }
    // Turns it all off.
    void clear();

    // The time of the end on the timers' clock, while it counts.
    const std::optional<std::chrono::milliseconds>& at() const { return m_at; }
    bool atEnd() const { return m_atEnd; }

private:
    ScreenTimers& m_timers;
    QObject* m_context;
    std::function<void(std::chrono::microseconds)> m_due;
    std::unique_ptr<ScreenTimer> m_timer;
    std::optional<std::chrono::milliseconds> m_at;
    bool m_atEnd = false;
    // Last: dies first, so a turn queued before this object went touches nothing.
    async::AliveGuard m_alive;
};
