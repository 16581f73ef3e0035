/*
 * Runs the volume ramps as coroutines that set a volume, wait one step on the timers and look
 * again whether they are still wanted. Pause fades, resume fades and ramp-ins share one generation
 * number and the sleep fade has its own; raising a number ends the coroutine that holds the older
 * one at its next check. After each wait the alive token is tested before any member is read.
 */
#include "app/music/music_fades.h"

#include "app/music/timer_wait.h"
#include "app/platform/abstract_media_player.h"
#include "app/player/player_requests.h"

#include <algorithm>

using player_requests::fireAndForget;
using std::chrono::milliseconds;

namespace {

// Whole steps that fit the length, kept within 1 and the cap. With 100-ms steps and a cap of 200,
// 5 s gives 50 steps, 50 ms gives 1, and 30 s gives 200, so that ramp lasts 20 s.
int stepsOf(milliseconds length, milliseconds step, int most) {
    return std::clamp(static_cast<int>(length / step), 1, most);
}

} // namespace

MusicFades::MusicFades(PlayerSource player, ScreenTimers& timers, Level level)
    : m_player(std::move(player)), m_timers(timers), m_level(std::move(level)) {}

MusicFades::~MusicFades() = default;

void MusicFades::setVolume(double percent) {
    fireAndForget(m_player().setVolume(percent), "music fade volume");
}

QCoro::Task<void> MusicFades::fade(bool out) {
    // A fade or ramp still waiting sees the new number when it wakes and returns without clearing
    // the flags, which by then belong to this fade.
    const quint64 gen = ++m_fadeGen;
    m_fadingOut = out;
    m_rampingIn = false;
    const async::AliveToken alive = m_alive.token();
    if (!out && !m_player().state().playing) {
        setVolume(0);
        fireAndForget(m_player().play(), "music fade play");
    }
    for (int i = 1; i <= kPauseSteps; ++i) {
        if (m_fadeGen != gen) {
            co_return;
        }
        const double share = static_cast<double>(i) / kPauseSteps;
        // At a level of 80 a fade-out sets 70, 60 and so on down to 0, and a fade-in sets 10, 20
        // and so on up to 80.
        setVolume(m_level() * (out ? 1.0 - share : share));
        co_await waitFor(m_timers, kPauseStep);
        if (!alive.alive()) {
            co_return;
        }
    }
    if (m_fadeGen != gen) {
        co_return;
    }
    m_fadingOut = false;
    if (out) {
        // The pause is requested while the volume is at 0; the level is then put back for whatever
        // plays next.
        fireAndForget(m_player().pause(), "music fade pause");
        setVolume(m_level());
    }
}

QCoro::Task<void> MusicFades::rampIn(milliseconds length) {
    const quint64 gen = ++m_fadeGen;
    m_fadingOut = false;
    m_rampingIn = true;
    const async::AliveToken alive = m_alive.token();
    const int count = stepsOf(length, kRampStep, kMaxRampSteps);
    for (int i = 1; i <= count; ++i) {
        if (m_fadeGen != gen) {
            co_return;
        }
        setVolume(m_level() * i / count);
        co_await waitFor(m_timers, kRampStep);
        if (!alive.alive()) {
            co_return;
        }
    }
    if (m_fadeGen == gen) {
        m_rampingIn = false;
    }
}

QCoro::Task<void> MusicFades::sleepFade(milliseconds length) {
    const quint64 gen = ++m_sleepGen;
    m_sleepFading = true;
    const async::AliveToken alive = m_alive.token();
    const int count = stepsOf(length, kSleepStep, kMaxSleepSteps);
    for (int i = 1; i <= count; ++i) {
        if (m_sleepGen != gen) {
            co_return;
        }
        // Only the factor changes here; the level callback multiplies it in. Over 10 s there are
        // 40 steps, so the factor is 0.975 after the first and 0.5 after the twentieth.
        m_sleepFactor = 1.0 - static_cast<double>(i) / count;
        setVolume(m_level());
        co_await waitFor(m_timers, kSleepStep);
        if (!alive.alive()) {
            co_return;
        }
    }
    if (m_sleepGen != gen) {
        co_return;
    }
    // Paused before the level comes back, so nothing sounds louder on the way.
    fireAndForget(m_player().pause(), "music sleep pause");
    m_sleepFading = false;
    m_sleepFactor = 1.0;
    setVolume(m_level());
}

void MusicFades::cancel() {
    ++m_fadeGen;
    m_fadingOut = false;
    m_rampingIn = false;
}

void MusicFades::cancelForVolume() {
    // Read before cancel(), which clears the flag.
    const bool pausing = m_fadingOut;
    cancel();
    if (pausing) {
        // The user asked for the pause; a volume decision must not take it back.
        fireAndForget(m_player().pause(), "music fade pause");
    }
}

// Sends no volume itself: the player keeps the last lowered one until something sets it from the
// level again.
void MusicFades::cancelSleep() {
    ++m_sleepGen;
    m_sleepFading = false;
    m_sleepFactor = 1.0;
}
