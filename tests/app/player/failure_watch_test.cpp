// The failure watch alone, on a fake player that never started anything: a later error text
// re-arms the check, the retry belongs to the resumed load only, and nothing of a superseded or
// closed watch fires.

#include "app/player/failure_watch.h"

#include "support/fake_clock.h"
#include "support/fake_media_player.h"
#include "support/fake_screen_timers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using namespace std::chrono_literals;

class FailureWatchTest : public ::testing::Test {
protected:
    testing_support::FakeClock clock;
    testing_support::FakeScreenTimers timers{clock};
    testing_support::FakeMediaPlayer player{&clock};
    async::Generation loads;
    FailureWatch watch{player, loads, timers};
    QSignalSpy found{&watch, &FailureWatch::failureFound};
    QSignalSpy retries{&watch, &FailureWatch::retryRequested};
};

TEST_F(FailureWatchTest, ALaterErrorTextArmsTheCheckAgainFromItsOwnTime) {
    watch.opened(loads.next());
    watch.handleError(QStringLiteral("Failed to open a.mp4"));
    clock.advance(500ms);
    watch.handleError(QStringLiteral("Failed to open a.mp4"));
    clock.advance(300ms);
    EXPECT_EQ(found.count(), 0) << "the first arming was replaced";
    clock.advance(450ms);
    EXPECT_EQ(found.count(), 1);
    EXPECT_TRUE(watch.failed());
}

TEST_F(FailureWatchTest, OnlyTheResumedLoadIsRetriedAndItsRetryFailsForGood) {
    const quint64 resumed = loads.next();
    watch.resumed(resumed);
    watch.opened(resumed);
    watch.checkForFailure(FailureWatch::kErrorCheckDelay);
    clock.advance(800ms);
    EXPECT_EQ(retries.count(), 1);
    EXPECT_EQ(found.count(), 0);
    EXPECT_FALSE(watch.failed());

    // The retry's own load, from the start.
    watch.loadStarted();
    watch.opened(loads.next());
    watch.checkForFailure(FailureWatch::kErrorCheckDelay);
    clock.advance(800ms);
    EXPECT_EQ(retries.count(), 1);
    EXPECT_EQ(found.count(), 1);
}

TEST_F(FailureWatchTest, TheOpenWatchOfASupersededLoadNeitherFailsNorStopsThePlayer) {
    const quint64 first = loads.next();
    watch.watchOpen(first, FailureWatch::kRemoteCheckDelay);
    loads.next(); // a newer load, which has not told the watch anything yet
    clock.advance(FailureWatch::kRemoteCheckDelay + 1s);
    EXPECT_EQ(found.count(), 0);
    EXPECT_FALSE(watch.failed());
    EXPECT_EQ(player.calls().count(QStringLiteral("stop")), 0);
}

TEST_F(FailureWatchTest, AfterTheCloseNothingArmedFires) {
    const quint64 load = loads.next();
    watch.opened(load);
    watch.checkForFailure(FailureWatch::kErrorCheckDelay);
    watch.watchOpen(load, FailureWatch::kRemoteCheckDelay);
    player.reportBuffering(true);
    watch.handleBuffering(true);
    QSignalSpy changes(&watch, &FailureWatch::changed);
    watch.close();
    clock.advance(FailureWatch::kRemoteCheckDelay + 1s);
    EXPECT_EQ(found.count(), 0);
    EXPECT_EQ(retries.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(watch.bufferingShown());
}

} // namespace
