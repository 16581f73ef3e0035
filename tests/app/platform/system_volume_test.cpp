// The system volume over libpulse against a private PulseAudio server with a null output, made
// for each test in a temporary folder: the default output's volume is reported and followed,
// setting it reaches the server, a vertical drag on the right half of the player screen sets
// it, and without a server nothing comes and nothing fails. Skipped where pulseaudio is not
// installed.

#include "app/platform/system_volume.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"
#include "app/player/player_screen_state.h"

#include "support/fake_media_player.h"
#include "support/private_sound_server.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
using testing_support::waitUntil;

class SystemVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) {
            GTEST_SKIP() << "no pulseaudio to run a private sound server";
        }
    }
    testing_support::PrivateSoundServer server;
};

TEST_F(SystemVolumeTest, ReportsTheOutputsVolumeAndFollowsChangesMadeElsewhere) {
    SystemVolume volume(server.address());
    std::optional<double> seen;
    auto stop = volume.watch([&](double value) { seen = value; });
    ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }, 5s));
    EXPECT_DOUBLE_EQ(*seen, 1.0) << "a new null output stands at 100 %";

    // Another client (the desktop's mixer) turns it down.
    SystemVolume mixer(server.address());
    auto mixerStop = mixer.watch([](double) {});
    ASSERT_TRUE(waitUntil([&] { return mixer.volume().has_value(); }, 5s));
    mixer.setVolume(0.3);
    ASSERT_TRUE(waitUntil([&] { return seen && std::abs(*seen - 0.3) < 0.01; }, 5s)) << *seen;
    stop();
    mixerStop();
    EXPECT_FALSE(volume.connected());
}

TEST_F(SystemVolumeTest, ARightHalfDragOnThePlayerSetsTheSystemVolume) {
    testing_support::TemporaryPreferences prefs;
    PlayerPrefs::reset();
    SystemVolume volume(server.address());
    auto player = std::make_unique<testing_support::FakeMediaPlayer>();
    PlaybackAudioHandler handler(std::move(player));
    PlayerScreenServices services;
    services.desktop = false;
    services.watchSystemVolume = [&](std::function<void(double)> listener) {
        return volume.watch(std::move(listener));
    };
    services.setSystemVolume = [&](double value) { volume.setVolume(value); };
    auto screen = std::make_unique<PlayerScreenState>(handler, services);
    screen->setItems({PlayItem::network(QUrl(QStringLiteral("https://x.test/v.mp4")))});
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return volume.volume().has_value(); }, 5s));
    waitUntil([] { return false; }, 100ms);

    PlayerGestures& g = *screen->gestures();
    // Down by half the height from the top of the right half: from 100 % to 50 %.
    g.scaleStart(QPointF(600, 50));
    g.scaleUpdate(1, QPointF(600, 80), 1.0, QSizeF(800, 450));
    g.scaleUpdate(1, QPointF(600, 275), 1.0, QSizeF(800, 450));
    g.scaleEnd();
    ASSERT_EQ(g.indicator(), PlayerGestures::Indicator::Volume);

    SystemVolume check(server.address());
    std::optional<double> seen;
    auto stop = check.watch([&](double value) { seen = value; });
    EXPECT_TRUE(waitUntil([&] { return seen && std::abs(*seen - 0.5) < 0.01; }, 5s))
        << (seen ? *seen : -1);
    stop();
    screen.reset();
    EXPECT_FALSE(volume.connected()) << "closing the screen stops listening";
    waitUntil([] { return false; }, 100ms); // the closing's player requests answer
}

TEST(SystemVolumeWithoutServer, GivesNothingAndIgnoresSetting) {
    QTemporaryDir dir;
    SystemVolume volume("unix:" + dir.filePath(QStringLiteral("none")).toUtf8());
    bool called = false;
    auto stop = volume.watch([&](double) { called = true; });
    volume.setVolume(0.4);
    waitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(called);
    EXPECT_FALSE(volume.connected());
    stop();
    stop(); // once only
}

} // namespace
