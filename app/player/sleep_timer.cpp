/*
 * Keeps one countdown beside an end-of-video flag. Until close(), each set() replaces both, puts
 * the deadline on the clock of ScreenTimers and emits changed(); label() works its text out from
 * that state when read. After close(), set() and a late firing do nothing.
 */
#include "app/player/sleep_timer.h"

#include "app/l10n/app_strings.h"
#include "app/shell/screen_timer.h"

#include <algorithm>

using std::chrono::milliseconds;

SleepTimer::SleepTimer(ScreenTimers& timers, std::function<void()> fire, QObject* parent)
    : QObject(parent), m_timers(timers), m_fire(std::move(fire)),
      m_timer(timers.create(false, [this] { onFired(); })) {}

SleepTimer::~SleepTimer() = default;

void SleepTimer::set(std::optional<milliseconds> after, bool atEnd) {
    // Stopped even when no new countdown follows, so a replaced one cannot fire.
    m_timer->stop();
    if (m_closed) {
        return;
    }
    if (after) {
        m_timer->start(*after);
    }
    m_atEnd = atEnd;
    m_deadline = after ? std::optional<milliseconds>(m_timers.now() + *after) : std::nullopt;
    Q_EMIT changed();
}

void SleepTimer::chooseMinutes(int minutes) {
    if (minutes > 0) {
        set(std::chrono::minutes(minutes));
    }
}

bool SleepTimer::running() const {
    return m_timer->isActive();
}

QString SleepTimer::label() const {
    const AppStrings& strings = AppStrings::current();
    if (m_atEnd) {
        return strings.sleepAtEnd();
    }
    if (!m_deadline) {
        return strings.sleepOff();
    }
    return strings.sleepRemaining(minutesLeft(*m_deadline - m_timers.now()));
}

int SleepTimer::minutesLeft(milliseconds left) {
    // Part seconds are dropped, then minutes round up: 61 s gives 120 / 60 = 2, 60 s gives 119 /
    // 60 = 1, and 0 or less gives 1.
    const qint64 seconds = std::max<qint64>(0, left.count() / 1000);
    return static_cast<int>(std::max<qint64>(1, (seconds + 59) / 60));
}

QString SleepTimer::minutesLabel(int minutes) const {
    return AppStrings::current().sleepMinutes(minutes);
}

void SleepTimer::close() {
    m_closed = true;
    m_timer->stop();
}

void SleepTimer::onFired() {
    if (m_closed) {
        return;
    }
    // Cleared before the callback, so code it runs no longer finds a deadline.
    m_deadline.reset();
    if (m_fire) {
        m_fire();
    }
    Q_EMIT changed();
}
