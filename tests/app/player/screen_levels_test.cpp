// The screen's brightness layer and system volume alone: what is read and reported while open
// reaches the screen, nothing does after the close, and the close gives everything back once.

#include "app/platform/screen_brightness.h"
#include "app/player/player_screen_services.h"
#include "app/player/screen_levels.h"

#include "support/gate.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <stdexcept>

namespace {

// Puts ScreenLevels between recorded services on one side and recorded hooks on the other, so a
// test sees both what it asks of the platform and what it tells the screen. The brightness read
// waits at a gate, and the volume listener is kept for the test to call by hand. Both let an
// answer come before or after the close.
class ScreenLevelsTest : public ::testing::Test {
protected:
    ScreenLevelsTest() {
        // Fills in the services this fixture does not replace, so the ones set below are the only
        // ones that record anything.
        services = PlayerScreenServices::withStandIns({});
        services.screenBrightness = [this]() -> QCoro::Task<std::optional<double>> {
            co_await gate.wait();
            // Checked after the wait, so a failure arrives as late as a normal answer would.
            if (readFails) {
                throw std::runtime_error("no brightness");
            }
            co_return 0.4;
        };
        services.setScreenBrightness = [this](double value) { brightnessSet.append(value); };
        services.resetScreenBrightness = [this] { ++resets; };
        services.watchSystemVolume = [this](std::function<void(double)> listener) {
            // Kept even after the stop function has run, because that function only counts its
            // calls. A test can therefore still send a report after the close.
            volumeListener = std::move(listener);
            return std::function<void()>([this] { ++volumeStops; });
        };
    }

    ScreenLevels::Hooks hooks() {
        return ScreenLevels::Hooks{
            .brightnessRead = [this](double value) { brightnessRead.append(value); },
            .volumeChanged = [this](double value) { volumes.append(value); },
        };
    }

    // start() hands the tests no result to wait for, so the event loop is turned until the read
    // has had time to finish.
    static void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    testing_support::Gate gate;
    bool readFails = false;
    PlayerScreenServices services;
    std::function<void(double)> volumeListener;
    QList<double> brightnessSet;
    QList<double> brightnessRead;
    QList<double> volumes;
    int resets = 0;
    int volumeStops = 0;
};

TEST_F(ScreenLevelsTest, WhileOpenTheReadBrightnessDimsThePictureAndVolumesReachTheScreen) {
    ScreenLevels levels(services, hooks());
    QSignalSpy dims(&levels, &ScreenLevels::dimChanged);
    levels.start();
    gate.open();
    settle();
    EXPECT_EQ(brightnessRead, QList<double>{0.4});
    // The expected value comes from dimFor itself, so the test holds if the dimming curve changes.
    EXPECT_DOUBLE_EQ(levels.dimOpacity(), ScreenBrightness::dimFor(0.4));
    EXPECT_EQ(dims.count(), 1);
    EXPECT_TRUE(brightnessSet.isEmpty()) << "reading the brightness sets nothing";
    ASSERT_TRUE(volumeListener);
    volumeListener(0.7);
    EXPECT_EQ(volumes, QList<double>{0.7});
}

TEST_F(ScreenLevelsTest,
       TheCloseStopsTheVolumeAndResetsTheBrightnessOnceAndLateAnswersApplyNothing) {
    ScreenLevels levels(services, hooks());
    levels.start();
    levels.close();
    // The second close must find nothing left to give back, which is why both counts below stay at
    // 1.
    levels.close();
    EXPECT_EQ(volumeStops, 1);
    EXPECT_EQ(resets, 1);
    gate.open();
    settle();
    // Called directly although the watch was stopped, so ScreenLevels itself has to drop a report
    // that comes after the close.
    volumeListener(0.2);
    EXPECT_TRUE(brightnessRead.isEmpty());
    EXPECT_TRUE(volumes.isEmpty());
    // The read answered 0.4 only after the close, so the layer keeps its starting opacity of zero.
    EXPECT_DOUBLE_EQ(levels.dimOpacity(), 0.0);
}

TEST_F(ScreenLevelsTest, AFailedBrightnessReadLeavesThePictureUndimmed) {
    readFails = true;
    ScreenLevels levels(services, hooks());
    levels.start();
    gate.open();
    // The exception from the read must end inside ScreenLevels, with the hook not called and the
    // opacity unchanged.
    settle();
    EXPECT_TRUE(brightnessRead.isEmpty());
    EXPECT_DOUBLE_EQ(levels.dimOpacity(), 0.0);
}

TEST_F(ScreenLevelsTest, SettingTheBrightnessSetsTheApplicationsAndDimsOnlyOnAChange) {
    ScreenLevels levels(services, hooks());
    QSignalSpy dims(&levels, &ScreenLevels::dimChanged);
    levels.setBrightness(0.25);
    levels.setBrightness(0.25);
    levels.setBrightness(1.0);
    EXPECT_EQ(brightnessSet, (QList<double>{0.25, 0.25, 1.0}));
    // All three values go to the application, but the opacity changes only twice: from none to the
    // dim for 0.25, then back to none at 1.0. The repeated 0.25 signals nothing.
    EXPECT_EQ(dims.count(), 2);
    EXPECT_DOUBLE_EQ(levels.dimOpacity(), 0.0) << "full brightness is no layer";
    levels.setVolume(0.5);
    EXPECT_TRUE(volumes.isEmpty()) << "the volume set is not a report";
}

// Gives one service and leaves the others empty, then calls the results to show that the given one
// survives and that the filled-in ones answer with nothing, false or an invalid value.
TEST(PlayerScreenServices, EveryServiceNotGivenHasAStandInThatAnswersNothing) {
    PlayerScreenServices given;
    bool fullscreenAsked = false;
    given.setFullscreen = [&](bool) -> QCoro::Task<void> {
        fullscreenAsked = true;
        co_return;
    };
    const PlayerScreenServices services = PlayerScreenServices::withStandIns(std::move(given));
    ASSERT_TRUE(services.setFullscreen);
    // Calling an empty std::function throws, so each service is checked for a target before the
    // calls below.
    ASSERT_TRUE(services.heroPicture && services.sidecarSubtitles && services.fileExists &&
                services.screenBrightness && services.setScreenBrightness &&
                services.resetScreenBrightness && services.watchSystemVolume &&
                services.setSystemVolume && services.openExternally && services.pickFile &&
                services.findSubtitles && services.showSheet);
    testing_support::runTask(services.setFullscreen(true));
    EXPECT_TRUE(fullscreenAsked) << "a given service is kept";
    EXPECT_TRUE(testing_support::runTask(services.sidecarSubtitles(u"/v.mkv"_qs)).isEmpty());
    EXPECT_FALSE(testing_support::runTask(services.fileExists(u"/v.srt"_qs)));
    EXPECT_EQ(testing_support::runTask(services.screenBrightness()), std::nullopt);
    EXPECT_EQ(testing_support::runTask(services.pickFile(std::nullopt)), std::nullopt);
    EXPECT_EQ(testing_support::runTask(services.findSubtitles(u"film"_qs)), std::nullopt);
    EXPECT_FALSE(
        testing_support::runTask(services.showSheet(QUrl(), QVariantMap(), GlassSheetOptions()))
            .isValid());
    const std::function<void()> stop = services.watchSystemVolume([](double) {});
    ASSERT_TRUE(stop);
    stop();
}

} // namespace
