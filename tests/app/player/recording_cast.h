#pragma once

// A cast that records what the player screen asks of it, for the tests of the screen's cast.

#include "app/player/player_cast.h"

#include "support/gate.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace player_test {

// Records each call; start and play / pause wait at their gates and fail when told.
class RecordingCast final : public PlayerCast {
public:
    QCoro::Task<void> start(std::optional<QString> file, std::chrono::microseconds position,
                            QString title, std::optional<QUrl> url) override {
        calls.append(u"start"_qs);
        startedFile = file;
        startedUrl = url;
        startedAt = position;
        startedTitle = title;
        co_await startGate.wait();
        if (startFails) {
            throw std::runtime_error("the receiver refused");
        }
        calls.append(u"started"_qs);
    }
    QCoro::Task<void> play() override { return control(u"play"_qs); }
    QCoro::Task<void> pause() override { return control(u"pause"_qs); }
    QCoro::Task<void> stop() override {
        calls.append(u"stop"_qs);
        co_return;
    }

private:
    QCoro::Task<void> control(QString call) {
        calls.append(call);
        const std::shared_ptr<testing_support::Gate> gate = controlGate;
        co_await gate->wait();
        if (controlFails) {
            throw std::runtime_error("the receiver is unreachable");
        }
    }

public:
    // "start", "started" (the receiver took the media), "play", "pause", "stop", in order.
    QStringList calls;
    std::optional<QString> startedFile;
    std::optional<QUrl> startedUrl;
    std::chrono::microseconds startedAt{0};
    QString startedTitle;
    testing_support::Gate startGate;
    // Replaced by the test for each step: a gate stays open once opened.
    std::shared_ptr<testing_support::Gate> controlGate = std::make_shared<testing_support::Gate>();
    bool startFails = false;
    bool controlFails = false;
};

} // namespace player_test
