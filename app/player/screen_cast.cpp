/*
 * Runs one cast at a time for the player screen, from picking the receiver to stopping it. start()
 * goes through several waits, and m_cast is the shared state that tells it whether its cast is
 * still wanted: endCast() clears the member, and start() compares it with its own pointer. The
 * changed() signal follows the updates the screen should see, and closing leaves it out.
 */
#include "app/player/screen_cast.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/platform/abstract_media_player.h"
#include "app/player/player_cast.h"
#include "app/player/player_log.h"

ScreenCast::ScreenCast(AbstractMediaPlayer& player, Hooks hooks, QObject* parent)
    : QObject(parent), m_player(player), m_hooks(std::move(hooks)) {}

// The hooks are still alive in the destructor's body, so close() can give the wake lock back from
// here.
ScreenCast::~ScreenCast() {
    close();
}

QString ScreenCast::deviceName() const {
    return m_target ? m_target->name() : QString();
}

QCoro::Task<void> ScreenCast::start() {
    const async::AliveToken alive = m_alive.token();
    if (m_closed) {
        co_return;
    }
    // Copies in this frame: the screen may go while the picker is open.
    const auto pickDevice = m_hooks.pickDevice;
    const std::optional<CastTarget> target = co_await pickDevice();
    if (!target || !alive.alive() || m_closed) {
        co_return;
    }
    // Asked after the picker has closed, so what is cast is the item current then, not the one at
    // the menu click.
    const std::optional<Source> source = m_hooks.source();
    if (!source) {
        co_return;
    }
    const std::chrono::microseconds position = m_player.state().position;
    try {
        co_await m_player.pause();
    } catch (const std::exception& error) {
        // The receiver plays all the same; the local player may run on under the overlay.
        qCWarning(lcPlayerScreen) << "the player did not pause for the cast:" << error.what();
    }
    if (!alive.alive() || m_closed) {
        co_return;
    }
    // This local pointer keeps the cast alive across the waits below even when endCast() drops the
    // member.
    const std::shared_ptr<PlayerCast> cast = m_hooks.makeCast(*target);
    m_cast = cast;
    m_target = target;
    // Set before the receiver has answered, so the screen shows the cast while it is starting.
    m_playing = true;
    Q_EMIT changed();

    // A stream goes by its address, a local file through the session's server.
    const std::optional<QString> file = source->url ? std::nullopt : source->file;
    bool started = true;
    try {
        co_await cast->start(file, position, source->title, source->url);
    } catch (const std::exception& error) {
        qCWarning(lcPlayerScreen) << "the cast did not start:" << error.what();
        started = false;
    }
    // Comparing pointers also notices a stop followed by a new cast, when m_cast is set but is
    // another object.
    const bool current = alive.alive() && m_cast == cast;
    if (started && current) {
        m_hooks.holdWakeLock(true);
        co_return;
    }
    if (started) {
        // Stopped while the receiver was taking the media: it must not play on unseen.
        co_await cast->stop();
        co_return;
    }
    // A start that failed is stopped as well. The user may end the cast during this wait, hence
    // the second comparison before the state is cleared and the message shown.
    co_await cast->stop();
    if (!alive.alive() || m_cast != cast) {
        co_return;
    }
    m_cast.reset();
    m_target.reset();
    Q_EMIT changed();
    m_hooks.showMessage(AppStrings::current().couldntStartCasting());
}

void ScreenCast::stop() {
    endCast(/*tell=*/true);
}

void ScreenCast::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    endCast(/*tell=*/false);
}

void ScreenCast::endCast(bool tell) {
    if (!m_cast) {
        return;
    }
    // The member is emptied before the signal and the stop, so listeners see casting() as false
    // and a pending start() finds its cast replaced.
    const std::shared_ptr<PlayerCast> cast = std::move(m_cast);
    m_cast.reset();
    m_target.reset();
    if (tell) {
        Q_EMIT changed();
    }
    async::detach(cast->stop(), QStringLiteral("cast stop"));
    // A cast still starting has not taken the lock yet, so the hook can get false without an
    // earlier true.
    m_hooks.holdWakeLock(false);
}

QCoro::Task<void> ScreenCast::togglePlayback() {
    const async::AliveToken alive = m_alive.token();
    if (!m_cast) {
        co_return;
    }
    const std::shared_ptr<PlayerCast> cast = m_cast;
    const bool wanted = !m_playing;
    // The flag changes before the receiver answers. From playing, wanted is false and pause() is
    // sent; if that fails, !wanted puts true back, provided the same cast is still running.
    m_playing = wanted;
    Q_EMIT changed();
    try {
        if (wanted) {
            co_await cast->play();
        } else {
            co_await cast->pause();
        }
    } catch (const std::exception& error) {
        qCWarning(lcPlayerScreen) << "the receiver did not take play or pause:" << error.what();
        if (alive.alive() && !m_closed && m_cast == cast) {
            m_playing = !wanted;
            Q_EMIT changed();
        }
    }
}
