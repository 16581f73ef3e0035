/*
 * Forwards each cast command to one shared CastSession. Every method first copies the pointer into
 * its own coroutine and reads no member after the wait, so this object may be destroyed while a
 * call is suspended.
 */
#include "app/music/music_cast_session.h"

#include "app/network/cast_session.h"
#include "app/network/local_media_server.h"

std::shared_ptr<MusicCast> MusicCastSession::make(const CastTarget& target) {
    return std::make_shared<MusicCastSession>(
        std::make_shared<CastSession>(target, std::make_unique<LocalMediaServer>()));
}

MusicCastSession::MusicCastSession(std::shared_ptr<CastSession> session)
    : m_session(std::move(session)) {}

MusicCastSession::~MusicCastSession() = default;

QCoro::Task<void> MusicCastSession::start(std::optional<QString> file,
                                          std::chrono::microseconds position, QString title,
                                          std::optional<QUrl> url) {
    // The session lives through the call even when the controller lets go of it.
    const std::shared_ptr<CastSession> session = m_session;
    // The arguments were taken by value and are moved on. An exception from the session passes
    // through to whoever awaits this task.
    co_await session->start(std::move(file), position, std::move(title), std::move(url));
}

QCoro::Task<void> MusicCastSession::play() {
    const std::shared_ptr<CastSession> session = m_session;
    co_await session->play();
}

QCoro::Task<void> MusicCastSession::pause() {
    const std::shared_ptr<CastSession> session = m_session;
    co_await session->pause();
}

QCoro::Task<void> MusicCastSession::stop() {
    // This copy matters if the owner drops the cast right after asking it to stop.
    const std::shared_ptr<CastSession> session = m_session;
    co_await session->stop();
}
