/*
 * Gives a test its own player and handler, and stops the player while the handler that took it
 * over is still there.
 */
#include "tests/app/player/mpv_player_test.h"

#include "app/player/player_prefs.h"

#include "support/run_task.h"

namespace player_test {

void MpvPlayerTest::SetUp() {
    PlayerPrefs::reset();
    auto player = std::make_unique<MediaPlayer>(
        MediaPlayerConfig{.vo = m_videoOutput, .ao = QStringLiteral("null")});
    // Taken before the move, which leaves player null.
    mpv = player.get();
    handler = std::make_unique<PlaybackAudioHandler>(std::move(player));
}

void MpvPlayerTest::TearDown() {
    testing_support::runTask(mpv->stop());
    handler.reset();
}

} // namespace player_test
