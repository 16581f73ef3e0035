#pragma once

// The fixture of the player's tests on real libmpv: a temporary preferences store, the player
// settings at their defaults, a libmpv player with no sound (and no picture unless the test
// asks for libmpv's render API) and the playback handler over it. TearDown stops the player and
// ends the handler; a test's own TearDown ends its screens first. UI thread.

#include "app/platform/media_player.h"
#include "app/player/playback_audio_handler.h"

#include "support/temporary_preferences.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace player_test {

class MpvPlayerTest : public ::testing::Test {
protected:
    // The video output: "null" draws nothing, "libmpv" draws through the render API.
    explicit MpvPlayerTest(QString videoOutput = QStringLiteral("null"))
        : m_videoOutput(std::move(videoOutput)) {}

    void SetUp() override;
    void TearDown() override;

    testing_support::TemporaryPreferences prefs;
    MediaPlayer* mpv = nullptr;
    std::unique_ptr<PlaybackAudioHandler> handler;

private:
    QString m_videoOutput;
};

} // namespace player_test
