/*
 * Splits a sleep time into a silent wait and a closing fade, and calls back with the fade's length
 * when the wait is over. Setting it again discards the previous timer; the end-of-song mode is
 * just a flag here, with no timer behind it.
 */
#include "app/music/music_sleep_timer.h"

#include "app/shell/screen_timer.h"

#include <QMetaObject>

#include <algorithm>

using std::chrono::microseconds;
using std::chrono::milliseconds;

MusicSleepTimer::MusicSleepTimer(ScreenTimers& timers, QObject* context,
                                 std::function<void(microseconds)> due)
    : m_timers(timers), m_context(context), m_due(std::move(due)) {}

// Defined here because the header merely declares ScreenTimer, and destroying the unique_ptr needs
// the full type.
MusicSleepTimer::~MusicSleepTimer() = default;

void MusicSleepTimer::set(std::optional<milliseconds> after, bool atEnd) {
    if (m_timer) {
        m_timer->stop();
    }
    m_timer.reset();
    if (after) {
        // A negative time counts as zero, giving no fade and no wait.
        const microseconds total = std::max(microseconds(*after), microseconds{0});
        // 15 s gives a fade of 7.5 s after a wait of 7.5 s; 60 s gives 10 s after 50 s.
        const microseconds fadeLength =
            total < kSleepHalfBelow ? total / 2 : microseconds(kSleepFade);
        const microseconds wait = total - fadeLength;
        // Whole milliseconds, rounded up: the fade never starts early.
        const milliseconds interval{(wait.count() + 999) / 1000};
        m_timer = m_timers.create(false, [this, fadeLength, alive = m_alive.token()] {
            // Out of the timer's callback: the sleep may replace the timer.
            QMetaObject::invokeMethod(
                m_context,
                [this, fadeLength, alive] {
                    if (alive.alive()) {
                        m_due(fadeLength);
                    }
                },
                Qt::QueuedConnection);
        });
        m_timer->start(interval);
    }
    m_atEnd = atEnd;
    // This is the end of the whole time, fade included, not the moment the callback runs.
    m_at = after ? std::optional(m_timers.now() + *after) : std::nullopt;
}

void MusicSleepTimer::clear() {
    m_timer.reset();
    m_at.reset();
    m_atEnd = false;
}
