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

milliseconds CrossfadeTail::fadeLength(const AbstractMediaPlayer& tail, double rate,
                                       milliseconds window) {
    const milliseconds left = tail.state().duration - tail.state().position;
    const milliseconds played{
        static_cast<qint64>(static_cast<double>(left.count()) / (rate > 0 ? rate : 1.0))};
    return std::clamp(played, kStep, std::max(window, kStep));
}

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
            fireAndForget(tail->setVolume(sound.volume * kOverlapShare), "crossfade tail volume");
            fireAndForget(tail->setRate(sound.rate), "crossfade tail rate");
            fireAndForget(player_requests::mpvSet(*tail, QString::fromLatin1(kAudioDisplay),
                                                  QString::fromLatin1(mpv_names::value::no)),
                          "crossfade tail audio-display");
            if (!sound.filter.isEmpty()) {
                // The song keeps its equaliser while it fades out.
                co_await eq_filter::applyFilter(*tail, sound.filter);
            }
            if (live()) {
                // Named: GCC 12 destroys aggregate temporaries in a co_await twice.
                const OpenOptions options{.start = start, .headers = {}, .play = false};
                co_await tail->open(file, options);
            }
            while (live() && hooks.wanted() && hooks.positionNow() < start) {
                co_await waitFor(m_timers, kPoll);
            }
            bool started = false;
            if (live() && hooks.wanted() && hooks.playing()) {
                // The tail goes on with the song from where the shared player is now. The shared
                // player keeps its level and its song until the tail surely sounds: its position
                // starts to run before its first samples are heard, so a position just past the
                // start still left up to 60 ms of silence when the shared player moved on. Till
                // then the tail plays softer (kOverlapShare); its fade steps down from the level.
                co_await tail->play();
                started = true;
                for (int polls = 0; polls < kHeardPolls && live() && hooks.wanted() &&
                                    tail->state().position < start + kHeardAfter;
                     ++polls) {
                    co_await waitFor(m_timers, kPoll);
                }
            }
            if (started && live() && hooks.wanted()) {
                // Both fades end with the song: opening the tail and waiting for it to be heard
                // took some of the window, and a longer ramp would leave the next song all but
                // silent when the tail runs out.
                const milliseconds fade = fadeLength(*tail, sound.rate, remaining);
                hooks.advance(fade);
                const int count = std::clamp(static_cast<int>(fade / kStep), 1, kMaxSteps);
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
