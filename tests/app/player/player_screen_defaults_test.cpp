// The handler and services of the screens QML makes, alone: a test's pair is used (its services
// copied when set), and clearing it brings back the application's shared handler and services.

#include "app/library/scan/desktop_media.h"
#include "app/player/audio_handler.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_screen_defaults.h"

#include "support/fake_clock.h"
#include "support/fake_media_player.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::FakeMediaPlayer;

std::unique_ptr<PlaybackAudioHandler> fakeHandler(testing_support::FakeClock& clock) {
    return std::make_unique<PlaybackAudioHandler>(std::make_unique<FakeMediaPlayer>(&clock),
                                                  clock.source());
}

TEST(PlayerScreenDefaults, ATestsHandlerAndACopyOfItsServicesStandInUntilCleared) {
    testing_support::FakeClock clock;
    // The application's handler, as start-up sets it (once per process).
    std::unique_ptr<PlaybackAudioHandler> shared = fakeHandler(clock);
    PlaybackAudioHandler* application = shared.get();
    setAudioHandler(std::move(shared));
    std::unique_ptr<PlaybackAudioHandler> test = fakeHandler(clock);

    {
        PlayerScreenServices services;
        services.desktop = !DesktopMedia::active();
        services.doubleTapInterval = std::chrono::milliseconds{123};
        PlayerScreenDefaults::setForTesting(test.get(), &services);
        services.doubleTapInterval = std::chrono::milliseconds{456};
    }
    EXPECT_EQ(&PlayerScreenDefaults::handler(), test.get());
    EXPECT_EQ(PlayerScreenDefaults::services().desktop, !DesktopMedia::active());
    EXPECT_EQ(PlayerScreenDefaults::services().doubleTapInterval.count(), 123)
        << "the services were copied when set";
    EXPECT_FALSE(PlayerScreenDefaults::services().setFullscreen) << "no stand-ins are added here";

    PlayerScreenDefaults::setForTesting(nullptr, nullptr);
    EXPECT_EQ(&PlayerScreenDefaults::handler(), application);
    const PlayerScreenServices own = PlayerScreenDefaults::services();
    EXPECT_EQ(own.desktop, DesktopMedia::active());
    EXPECT_TRUE(own.setFullscreen && own.pickFile && own.findSubtitles && own.showSheet);
    releaseAudioHandlerAtExit();
}

} // namespace
