// The controls' visibility and lock alone: keys are reclaimed only on the desktop, and after the
// close nothing changes.

#include "app/player/controls_visibility.h"

#include "support/fake_clock.h"
#include "support/fake_screen_timers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using namespace std::chrono_literals;

// The bool parameter is the `desktop` argument of ControlsVisibility, so the parameterized test
// below runs once with key reclaiming expected and once without.
class ControlsVisibilityTest : public ::testing::TestWithParam<bool> {
protected:
    testing_support::FakeClock clock;
    // Built from `clock`, which therefore has to be declared first; delays pass by
    // clock.advance(), not by sleeping.
    testing_support::FakeScreenTimers timers{clock};
};

TEST_P(ControlsVisibilityTest, WhileLockedAShowReclaimsTheKeysOnlyOnTheDesktopAndShowsNothing) {
    const bool desktop = GetParam();
    ControlsVisibility visibility(timers, desktop);
    QSignalSpy reclaims(&visibility, &ControlsVisibility::reclaimKeysRequested);
    visibility.lock();
    // Goes 100 ms past the unlock delay, so the unlock button must be gone before showBriefly() is
    // tried on a locked screen.
    clock.advance(ControlsVisibility::kUnlockDelay + 100ms);
    EXPECT_FALSE(visibility.unlockVisible());
    visibility.showBriefly();
    EXPECT_EQ(reclaims.count(), desktop ? 1 : 0);
    EXPECT_FALSE(visibility.visible());
    EXPECT_FALSE(visibility.hideTimerActive());
    visibility.unlock();
    EXPECT_TRUE(visibility.visible());
    // unlock() asks for the keys once more, so the desktop count goes from 1 to 2 while the
    // phone's stays at 0.
    EXPECT_EQ(reclaims.count(), desktop ? 2 : 0);
    clock.advance(ControlsVisibility::kHideDelay + 100ms);
    EXPECT_FALSE(visibility.visible()) << "the unlock shows the controls briefly";
}

INSTANTIATE_TEST_SUITE_P(Roads, ControlsVisibilityTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& road) {
                             return std::string(road.param ? "Desktop" : "Phone");
                         });

TEST(ControlsVisibility, AGestureHidesTheControlsAndTheMouseBringsThemBackOnlyAfterIt) {
    testing_support::FakeClock clock;
    testing_support::FakeScreenTimers timers{clock};
    ControlsVisibility visibility(timers, true);
    visibility.mouseMoved(QPointF(10, 10));
    ASSERT_TRUE(visibility.visible());
    visibility.gestureStarted();
    EXPECT_FALSE(visibility.visible());
    EXPECT_FALSE(visibility.hideTimerActive());
    visibility.mouseMoved(QPointF(40, 10));
    visibility.mouseMoved(QPointF(80, 12));
    EXPECT_FALSE(visibility.visible()) << "the drag's own movement";
    // The drag's end position is handed over so that a mouse report of the same point, (200, 12),
    // does not count as movement; (205, 14) differs and brings the controls back.
    visibility.gestureEnded(QPointF(200, 12));
    visibility.mouseMoved(QPointF(200, 12));
    EXPECT_FALSE(visibility.visible()) << "the report of where the drag left the pointer";
    visibility.mouseMoved(QPointF(205, 14));
    EXPECT_TRUE(visibility.visible());
    EXPECT_TRUE(visibility.hideTimerActive());
}

TEST(ControlsVisibility, AfterTheCloseNeitherTimersNorCallsChangeAnything) {
    testing_support::FakeClock clock;
    testing_support::FakeScreenTimers timers{clock};
    ControlsVisibility visibility(timers, true);
    visibility.resetHideTimer();
    visibility.lock();
    visibility.unlock();
    // Attached after the setup calls, so their own signals are not counted.
    QSignalSpy changes(&visibility, &ControlsVisibility::changed);
    visibility.close();
    clock.advance(10s);
    visibility.toggle();
    visibility.lock();
    visibility.showUnlockBriefly();
    visibility.mouseMoved(QPointF(3, 4));
    visibility.gestureStarted();
    // A second run of the clock catches a timer that one of the calls after close() might have
    // started.
    clock.advance(10s);
    EXPECT_EQ(changes.count(), 0);
    // Still the state unlock() left: the hide timer that was pending at the close did not take the
    // controls away.
    EXPECT_TRUE(visibility.visible());
    EXPECT_FALSE(visibility.locked());
}

} // namespace
