/*
 * Turns the player's signals into a published playback status and now-playing item. Each status
 * handler copies the last status, changes its part, stamps position and clock time together, and
 * publishes the whole value. Setting a current item opens this flow and releasing closes it: while
 * released, status reports from the player are dropped. A generation counter lets a release that
 * is still waiting for the player notice that a new user has moved in.
 */
#include "app/player/playback_audio_handler.h"

#include "app/async/detach.h"
#include "app/platform/audio_session.h"
#include "app/platform/media_player.h"

#include <QLoggingCategory>

#include <atomic>
#include <cmath>

Q_LOGGING_CATEGORY(lcPlayback, "vexalune.playback")

namespace {
using std::chrono::milliseconds;

// A steady clock never jumps when the system time is changed, so the elapsed time that onPosition
// computes stays right. Only differences between its readings mean anything.
PlaybackAudioHandler::Clock steadyClock() {
    return [] {
        return std::chrono::duration_cast<milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
}
} // namespace

PlaybackAudioHandler::PlaybackAudioHandler()
    : PlaybackAudioHandler(std::make_unique<MediaPlayer>()) {}

// An empty clock falls back to the steady one. The player must not be null, since subscribe
// connects to it at once.
PlaybackAudioHandler::PlaybackAudioHandler(std::unique_ptr<AbstractMediaPlayer> player, Clock clock,
                                           AudioSession* session)
    : m_player(std::move(player)), m_clock(clock ? std::move(clock) : steadyClock()) {
    subscribe();
    attachSession(session);
}

PlaybackAudioHandler::~PlaybackAudioHandler() = default;

void PlaybackAudioHandler::subscribe() {
    AbstractMediaPlayer* player = m_player.get();
    connect(player, &AbstractMediaPlayer::playingChanged, this, &PlaybackAudioHandler::onPlaying);
    connect(player, &AbstractMediaPlayer::positionChanged, this, &PlaybackAudioHandler::onPosition);
    connect(player, &AbstractMediaPlayer::rateChanged, this, &PlaybackAudioHandler::onRate);
    connect(player, &AbstractMediaPlayer::bufferingChanged, this,
            &PlaybackAudioHandler::onBuffering);
    connect(player, &AbstractMediaPlayer::durationChanged, this, &PlaybackAudioHandler::onDuration);
}

void PlaybackAudioHandler::attachSession(AudioSession* session) {
    if (session == nullptr) {
        return; // the desktop road: no audio session, no interruption or noisy pauses
    }
    // Every interruption event, beginning or end alike, pauses a playing player.
    connect(session, &AudioSession::interruption, this, &PlaybackAudioHandler::pauseIfPlaying);
    // Unlike an interruption, this sends the pause without looking at the playing state first.
    connect(session, &AudioSession::becomingNoisy, this,
            [this] { async::detach(m_player->pause(), QStringLiteral("pause for noisy output")); });
    m_session = session;
}

void PlaybackAudioHandler::pauseIfPlaying() {
    if (m_player->state().playing) {
        async::detach(m_player->pause(), QStringLiteral("pause for an interruption"));
    }
}

// Tokens start at 1, so none handed out equals the default owner 0 of a StopSlot.
quint64 PlaybackAudioHandler::newStopOwner() {
    static std::atomic<quint64> next{1};
    return next++;
}

void PlaybackAudioHandler::setOnStop(quint64 owner, std::function<void()> routine,
                                     std::function<void()> next, std::function<void()> previous) {
    // Replaces whatever slot is there without calling its routine. The earlier user's token no
    // longer matches, so its later clearOnStop returns false and leaves the new slot alone.
    m_onStop = StopSlot{.owner = owner,
                        .routine = std::move(routine),
                        .next = std::move(next),
                        .previous = std::move(previous)};
    Q_EMIT onStopChanged();
}

bool PlaybackAudioHandler::clearOnStop(quint64 owner) {
    if (!holdsStop(owner)) {
        return false;
    }
    // Emptied before the signal, so listeners that read onStop see the slot already gone.
    m_onStop.reset();
    Q_EMIT onStopChanged();
    return true;
}

// The order matters: compactActionIndices in onPlaying refers to places in this list.
QList<MediaControl> PlaybackAudioHandler::controlsFor(bool playing) {
    return {
        MediaControl{.label = QStringLiteral("Previous"), .action = MediaAction::skipToPrevious},
        playing ? MediaControl{.label = QStringLiteral("Pause"), .action = MediaAction::pause}
                : MediaControl{.label = QStringLiteral("Play"), .action = MediaAction::play},
        MediaControl{.label = QStringLiteral("Next"), .action = MediaAction::skipToNext},
        MediaControl{.label = QStringLiteral("Stop"), .action = MediaAction::stop},
    };
}

void PlaybackAudioHandler::publishStatus(PlaybackStatus status) {
    m_status = std::move(status);
    Q_EMIT playbackStatusChanged(m_status);
}

void PlaybackAudioHandler::publishMedia(std::optional<NowPlayingItem> item) {
    m_media = std::move(item);
    Q_EMIT currentMediaChanged(m_media);
}

void PlaybackAudioHandler::setCurrentMedia(const QString& id, const QString& title,
                                           std::optional<QString> artist,
                                           std::optional<QString> album) {
    // Cleared before publishing, so player reports count again from here on. The raised generation
    // tells a release still waiting for its stop to leave this item in place; publishMedia alone
    // does not raise it.
    m_released = false;
    ++m_useGeneration;
    publishMedia(NowPlayingItem{.id = id,
                                .title = title,
                                .album = std::move(album),
                                .artist = std::move(artist),
                                .duration = std::nullopt,
                                .playable = true});
}

void PlaybackAudioHandler::onPlaying(bool playing) {
    // Comes before the released check, so the audio session is activated for any start of
    // playback, even one without a published item.
    if (playing && m_session) {
        m_session->setActive(true);
    }
    if (m_released) {
        return;
    }
    PlaybackStatus status = m_status;
    status.playing = playing;
    status.controls = controlsFor(playing);
    status.systemActions = {MediaAction::seek};
    // Places in the controls list: Previous, Play or Pause, and Next. Stop, at index 3, is left
    // out of the compact form.
    status.compactActionIndices = {0, 1, 2};
    status.processingState = ProcessingState::ready;
    // Position, time and speed belong together: onPosition computes from all three where playback
    // should be now.
    status.position = m_player->state().position;
    status.updateTime = now();
    status.speed = m_player->state().rate;
    publishStatus(std::move(status));
}

void PlaybackAudioHandler::onPosition(milliseconds position) {
    if (m_released) {
        return;
    }
    // Where the published status puts the position now: advanced by the time since it was
    // published at its speed while playing and ready, else where it was published.
    milliseconds expected = m_status.position;
    // Published at position 10000 ms and clock time 5000 with speed 1.5, the status puts clock
    // time 7000 at 10000 + 2000 * 1.5 = 13000 ms. A report of 13800 is within a second and stays
    // quiet; 14200 is 1200 off and is published.
    if (m_status.playing && m_status.processingState == ProcessingState::ready) {
        const double elapsed = static_cast<double>((now() - m_status.updateTime).count());
        expected += milliseconds{static_cast<qint64>(std::trunc(elapsed * m_status.speed))};
    }
    // Ordinary progress therefore causes no signals; jumps such as a seek do, in either direction.
    // A drift of exactly one second still counts as expected.
    const milliseconds drift = position > expected ? position - expected : expected - position;
    if (drift <= std::chrono::seconds{1}) {
        return;
    }
    PlaybackStatus status = m_status;
    status.position = position;
    status.updateTime = now();
    publishStatus(std::move(status));
}

void PlaybackAudioHandler::onRate(double rate) {
    if (m_released) {
        return;
    }
    PlaybackStatus status = m_status;
    status.speed = rate;
    // The position is taken afresh with the new speed. With the old anchor, the new speed would
    // also be applied to the time played before the change.
    status.position = m_player->state().position;
    status.updateTime = now();
    publishStatus(std::move(status));
}

void PlaybackAudioHandler::onBuffering(bool buffering) {
    if (m_released) {
        return;
    }
    PlaybackStatus status = m_status;
    // While buffering, onPosition expects the position to stand still. Publishing it anew at both
    // ends keeps the stalled time out of the later calculation.
    status.processingState = buffering ? ProcessingState::buffering : ProcessingState::ready;
    status.position = m_player->state().position;
    status.updateTime = now();
    publishStatus(std::move(status));
}

void PlaybackAudioHandler::onDuration(milliseconds duration) {
    // Runs whether or not the handler is released.
    if (!m_media) {
        // Without an item there is nothing to attach the duration to, and it is not kept for a
        // later one.
        return;
    }
    NowPlayingItem item = *m_media;
    item.duration = duration;
    publishMedia(std::move(item));
}

// Runs through without waiting for anything. The item goes first, then the status; its position,
// speed, system actions and compact indices keep their last values.
QCoro::Task<void> PlaybackAudioHandler::clear() {
    publishMedia(std::nullopt);
    PlaybackStatus status = m_status;
    status.playing = false;
    status.controls.clear();
    status.processingState = ProcessingState::idle;
    publishStatus(std::move(status));
    co_return;
}

QCoro::Task<void> PlaybackAudioHandler::release() {
    // Set before the stop is sent, so the playing change that the stop brings about is not
    // published as a ready status with controls.
    m_released = true;
    const quint64 generation = m_useGeneration;
    // The stop is sent before the first wait, so it reaches the player ahead of anything the
    // next user sends.
    QCoro::Task<void> stopping = m_player->stop();
    // The handler may be destroyed while the coroutine waits, so no member is touched after the
    // wait until this pointer has been checked.
    QPointer<PlaybackAudioHandler> self(this);
    try {
        co_await stopping;
    } catch (const std::exception& error) {
        // A failed stop does not end the release: the item and status are still withdrawn below.
        qCWarning(lcPlayback) << "stopping the player on release failed:" << error.what();
    }
    if (!self) {
        co_return;
    }
    // A new user that published its item while the player stopped keeps it.
    if (generation != m_useGeneration) {
        co_return;
    }
    co_await clear();
    // Reached only when no new user came in, so the audio session is not taken away from one that
    // has just started.
    if (m_session) {
        m_session->setActive(false);
    }
}
