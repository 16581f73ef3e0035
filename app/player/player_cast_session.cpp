/*
 * Passes each cast command on to the network cast session and completes, or fails, with it. Every
 * coroutine first copies the shared pointer into its own frame: once suspended, it no longer
 * depends on this object, which may be destroyed before the receiver answers.
 */
#include "app/player/player_cast_session.h"

#include "app/network/cast_session.h"
#include "app/network/local_media_server.h"

// Each call builds a session of its own with its own media server, so two casts share neither.
std::shared_ptr<PlayerCast> PlayerCastSession::make(const CastTarget& target) {
    return std::make_shared<PlayerCastSession>(
        std::make_shared<CastSession>(target, std::make_unique<LocalMediaServer>()));
}

PlayerCastSession::PlayerCastSession(std::shared_ptr<CastSession> session)
    : m_session(std::move(session)) {}

PlayerCastSession::~PlayerCastSession() = default;

QCoro::Task<void> PlayerCastSession::start(std::optional<QString> file,
                                           std::chrono::microseconds position, QString title,
                                           std::optional<QUrl> url) {
    // The session lives through the call even when the screen lets go of it.
    const std::shared_ptr<CastSession> session = m_session;
    co_await session->start(std::move(file), position, std::move(title), std::move(url));
}

QCoro::Task<void> PlayerCastSession::play() {
    const std::shared_ptr<CastSession> session = m_session;
    co_await session->play();
}

QCoro::Task<void> PlayerCastSession::pause() {
    const std::shared_ptr<CastSession> session = m_session;
    co_await session->pause();
}

QCoro::Task<void> PlayerCastSession::stop() {
    const std::shared_ptr<CastSession> session = m_session;
    co_await session->stop();
}
