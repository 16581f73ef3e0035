#pragma once

// The player screen's cast over the network subsystem's cast session: a new local media server
// for each cast (it serves a local file; a stream goes by its address), the receiver chosen by
// its target. UI thread.

#include "app/player/player_cast.h"

#include <memory>

class CastSession;
class CastTarget;

class PlayerCastSession final : public PlayerCast {
public:
    static std::shared_ptr<PlayerCast> make(const CastTarget& target);

    explicit PlayerCastSession(std::shared_ptr<CastSession> session);
    ~PlayerCastSession() override;

    QCoro::Task<void> start(std::optional<QString> file, std::chrono::microseconds position,
                            QString title, std::optional<QUrl> url) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> stop() override;

private:
    std::shared_ptr<CastSession> m_session;
};
