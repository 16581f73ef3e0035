#pragma once

// The music controller's cast over the network subsystem's cast session: a new local media
// server for each cast, the receiver chosen by its target. UI thread.

#include "app/music/music_cast.h"

#include <memory>

class CastSession;
class CastTarget;

class MusicCastSession final : public MusicCast {
public:
    static std::shared_ptr<MusicCast> make(const CastTarget& target);

    explicit MusicCastSession(std::shared_ptr<CastSession> session);
    ~MusicCastSession() override;

    QCoro::Task<void> start(std::optional<QString> file, std::chrono::microseconds position,
                            QString title, std::optional<QUrl> url) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> stop() override;

private:
    std::shared_ptr<CastSession> m_session;
};
