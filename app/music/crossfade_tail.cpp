#include "app/music/crossfade_tail.h"

#include "app/music/music_logging.h"
#include "app/music/timer_wait.h"
#include "app/platform/abstract_media_player.h"
#include "app/platform/mpv_names.h"
#include "app/player/eq_filter.h"
#include "app/player/player_requests.h"

#include <algorithm>
#include <exception>

using player_requests::fireAndForget;
using std::chrono::milliseconds;

namespace {
// The tail only sounds: cover art is not decoded as a picture.
constexpr char kAudioDisplay[] = "audio-display";
} // namespace

CrossfadeTail::CrossfadeTail(ScreenTimers& timers) : m_timers(timers) {}

CrossfadeTail::~CrossfadeTail() = default;

void CrossfadeTail::drop() {
    ++m_gen;
    if (m_tail) {
        fireAndForget(m_tail->setVolume(0), "crossfade tail volume");
    }
}

QCoro::Task<void> CrossfadeTail::run(AbstractMediaPlayer& shared, QString file,
                                     milliseconds remaining, CrossfadeSound sound,
                                     CrossfadeHooks hooks) {
    const quint64 gen = ++m_gen;
    const async::AliveToken alive = m_alive.token();
    const auto live = [&] { return alive.alive() && m_gen == gen; };
    std::shared_ptr<AbstractMediaPlayer> tail;
    try {
        std::unique_ptr<AbstractMediaPlayer> made = co_await shared.createIndependent();
        tail = std::move(made);
        if (live()) {
            m_tail = tail;
            const milliseconds start = hooks.positionNow() + kHeadStart;
            fireAndForget(tail->setVolume(sound.volume), "crossfade tail volume");
            fireAndForget(tail->setRate(sound.rate), "crossfade tail rate");
            fireAndForget(player_requests::mpvSet(*tail, QString::fromLatin1(kAudioDisplay),
                                                  QString::fromLatin1(mpv_names::value::no)),
                          "crossfade tail audio-display");
            if (!sound.filter.isEmpty()) {
                // The song keeps its equaliser while it fades out.
                co_await eq_filter::applyFilter(*tail, sound.filter);
            }
            if (live()) {
                co_await tail->open(file,
                                    OpenOptions{.start = start, .headers = {}, .play = false});
            }
            while (live() && hooks.wanted() && hooks.positionNow() < start) {
                co_await waitFor(m_timers, kPoll);
            }
            bool started = false;
            if (live() && hooks.wanted() && hooks.playing()) {
                // The tail goes on with the song from where the shared player is now. The shared
                // player keeps its level and its song until the tail is heard (its position
                // passed the start): an output takes tens of milliseconds to sound, and moving
                // on at once left that long a silence and a click.
                co_await tail->play();
                started = true;
                for (int polls = 0; polls < kHeardPolls && live() && hooks.wanted() &&
                                    tail->state().position <= start;
                     ++polls) {
                    co_await waitFor(m_timers, kPoll);
                }
            }
            if (started && live() && hooks.wanted()) {
                hooks.advance(remaining);
                const int count = std::clamp(static_cast<int>(remaining / kStep), 1, kMaxSteps);
                for (int i = 1; i <= count && live(); ++i) {
                    fireAndForget(
                        tail->setVolume((1.0 - static_cast<double>(i) / count) * sound.volume),
                        "crossfade tail volume");
                    co_await waitFor(m_timers, kStep);
                }
            }
        }
    } catch (const std::exception& error) {
        qCDebug(lcMusic) << "crossfade ended early:" << error.what();
    }
    if (!tail) {
        co_return;
    }
    if (alive.alive() && m_tail == tail) {
        m_tail.reset();
    }
    try {
        co_await tail->dispose();
    } catch (const std::exception& error) {
        qCDebug(lcMusic) << "disposing of the crossfade tail failed:" << error.what();
    }
}
