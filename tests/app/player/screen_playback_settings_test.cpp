// The screen's repeat mode and speed alone: the stored values reach the player at the opening,
// a new repeat mode is stored and sets the loop, and a reported rate is stored as the speed only
// when it is this screen's choice and a change.

#include "app/player/player_prefs.h"
#include "app/player/screen_playback_settings.h"

#include "support/fake_media_player.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

class ScreenPlaybackSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::reset(); }
    void TearDown() override { PlayerPrefs::reset(); }

    static void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    testing_support::TemporaryPreferences prefs;
    testing_support::FakeMediaPlayer player;
    bool owns = true;
    ScreenPlaybackSettings settings{player, [this] { return owns; }};
};

TEST_F(ScreenPlaybackSettingsTest, TheStoredSpeedAndRepeatReachThePlayerAtTheOpening) {
    PlayerPrefs::speed = 1.5;
    PlayerPrefs::repeat = PlayRepeat::one;
    settings.loadRepeat();
    settings.applyToPlayer();
    settle();
    EXPECT_EQ(settings.repeat(), PlayRepeat::one);
    EXPECT_DOUBLE_EQ(player.state().rate, 1.5);
    EXPECT_EQ(player.state().loop, LoopMode::File);
}

TEST_F(ScreenPlaybackSettingsTest, ANewRepeatModeIsStoredAndSetsTheLoop) {
    settings.setRepeat(PlayRepeat::one);
    settle();
    EXPECT_EQ(PlayerPrefs::repeat, PlayRepeat::one);
    EXPECT_EQ(player.state().loop, LoopMode::File);
    settings.setRepeat(PlayRepeat::all);
    settle();
    EXPECT_EQ(PlayerPrefs::repeat, PlayRepeat::all);
    EXPECT_EQ(player.state().loop, LoopMode::None) << "repeat all is the screen's, not a loop";
}

TEST_F(ScreenPlaybackSettingsTest, OnlyThisScreensRateIsStoredAsTheSpeed) {
    settings.rateReported(2.0);
    EXPECT_DOUBLE_EQ(PlayerPrefs::speed, 2.0);
    owns = false;
    settings.rateReported(0.5);
    EXPECT_DOUBLE_EQ(PlayerPrefs::speed, 2.0) << "another owner's rate";
}

} // namespace
