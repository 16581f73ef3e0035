/*
 * Checks the motion of the navigation bar: the spring that moves the bubble, the state that turns
 * drags and taps into a target entry, and the tracker that measures speed. The spring is compared
 * with a separate numerical solution of the same equation, the rest mostly with tables of worked
 * cases. Positions are counted in entries, so 1.4 lies between entries 1 and 2, while drags arrive
 * in pixels and are scaled by the entry width. A drag runs from dragStart through dragBy to
 * release or cancelDrag.
 */
#include "app/look/liquid_nav_bar_state.h"
#include "app/look/nav_spring.h"
#include "app/look/velocity_tracker.h"

#include "support/case_name.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Integrates m x'' + c x' + k (x - target) = 0 with small fourth-order Runge-Kutta steps.
struct Numeric {
    double x;
    double v;
};

// The reference for NavSpring, sharing only its constants. Each step takes the slope at its start,
// twice in its middle and at its end, and weights them 1, 2, 2, 1.
Numeric integrate(double start, double target, double velocity, double until) {
    Numeric s{start, velocity};
    const double h = 1e-5;
    const auto accel = [target](double x, double v) {
        return (-NavSpring::kStiffness * (x - target) - NavSpring::kDamping * v) / NavSpring::kMass;
    };
    // The half step in the bound absorbs rounding in t, which could otherwise add a step at the
    // end: 0.02 s takes 2000 steps.
    for (double t = 0; t < until - h / 2; t += h) {
        const double k1x = s.v, k1v = accel(s.x, s.v);
        const double k2x = s.v + h / 2 * k1v, k2v = accel(s.x + h / 2 * k1x, s.v + h / 2 * k1v);
        const double k3x = s.v + h / 2 * k2v, k3v = accel(s.x + h / 2 * k2x, s.v + h / 2 * k2v);
        const double k4x = s.v + h * k3v, k4v = accel(s.x + h * k3x, s.v + h * k3v);
        s.x += h / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        s.v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
    return s;
}

struct SpringCase {
    const char* name;
    double start;
    double target;
    double velocity;
};

const SpringCase kSprings[] = {
    {"RestToNext", 0, 1, 0},   {"ThrownOnwards", 1.4, 2, 2}, {"ThrownAgainst", 2.6, 2, 5},
    {"LongWayBack", 3, 0, -1}, {"AlreadyThere", 2, 2, 0},
};

class NavSpringSolution : public ::testing::TestWithParam<SpringCase> {};

TEST_P(NavSpringSolution, MatchesTheEquationOfMotionAndSettlesOnTheTarget) {
    const SpringCase& c = GetParam();
    const NavSpring spring(c.start, c.target, c.velocity);
    EXPECT_NEAR(spring.position(0), c.start, 1e-12);
    EXPECT_NEAR(spring.velocity(0), c.velocity, 1e-12);
    for (double t : {0.02, 0.1, 0.25, 0.5}) {
        const Numeric expected = integrate(c.start, c.target, c.velocity, t);
        EXPECT_NEAR(spring.position(t), expected.x, 1e-6) << "t = " << t;
        EXPECT_NEAR(spring.velocity(t), expected.v, 1e-5) << "t = " << t;
    }
    EXPECT_TRUE(spring.isDone(3.0));
    EXPECT_NEAR(spring.position(3.0), c.target, NavSpring::kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavSpringSolution, ::testing::ValuesIn(kSprings),
                         testing_support::CaseName{});

TEST(NavSpring, OvershootsOnceByAboutAFifthOfTheDistanceThenSettles) {
    const NavSpring spring(0, 1, 0);
    double peak = 0;
    double trough = 2;
    bool passedPeak = false;
    for (double t = 0; t < 1.5; t += 0.001) {
        const double x = spring.position(t);
        if (!passedPeak) {
            peak = std::max(peak, x);
            // The first sample lower than the highest one by more than 1e-6 marks the turn. From
            // then on only the lowest value is tracked.
            passedPeak = x < peak - 1e-6;
        } else {
            trough = std::min(trough, x);
        }
    }
    // Damping ratio 17 / (2 sqrt 260) = 0.527: overshoot e^(-pi z / sqrt(1 - z^2)) = 14.3 %.
    EXPECT_NEAR(peak, 1.143, 0.005);
    // Each half swing shrinks by the same factor, so the dip after the peak is about 0.143 * 0.143
    // = 0.02 deep and ends near 0.98.
    EXPECT_GT(trough, 0.97);
    EXPECT_FALSE(spring.isDone(0.3));
}

struct ReleaseCase {
    const char* name;
    double position;
    double entriesPerSecond;
    int count;
    int target;
};

// The position is carried on by the speed for a short time, rounded, and kept within 0 to count -
// 1. The rows confine that time: 1.4 at speed 2 has to reach 1.5, so it is at least 0.05 s, and
// 2.3 at -3 must not fall below 1.5, so it is at most about 0.27 s.
const ReleaseCase kReleases[] = {
    {"StillAt1Point4StaysOn1", 1.4, 0, 4, 1},
    {"At1Point4ThrownAtTwoReaches2", 1.4, 2, 4, 2},
    {"HalfwayRoundsUp", 2.5, 0, 4, 3},
    {"HalfPastTheFirstRoundsUp", 0.5, 0, 4, 1},
    {"FlingPastTheEndTakesTheLast", 3, 40, 4, 3},
    {"FlingBeforeTheStartTakesTheFirst", 0.2, -30, 4, 0},
    {"SmallBackwardThrow", 2.3, -3, 4, 2},
    {"SingleEntry", 0, 10, 1, 0},
};

class NavReleaseTarget : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(NavReleaseTarget, RoundsTheProjectedPositionIntoTheEntries) {
    const ReleaseCase& c = GetParam();
    EXPECT_EQ(LiquidNavBarState::releaseTarget(c.position, c.entriesPerSecond, c.count), c.target);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavReleaseTarget, ::testing::ValuesIn(kReleases),
                         testing_support::CaseName{});

// A bar of four entries, 100 pixels each, showing entry `index`.
class NavBarStateTest : public ::testing::Test {
protected:
    // Follows the order in which the QML engine builds an object, with properties set between
    // classBegin and componentComplete. Set this way, index 1 puts the bubble straight on its
    // entry, while a later setIndex starts a spring.
    void SetUp() override {
        QQmlParserStatus& status = state;
        status.classBegin();
        state.setCount(4);
        state.setIndex(1);
        status.componentComplete();
        state.setSize(QSizeF(400, 54));
    }

    // Drags from the current position by dx pixels and releases at a speed in pixels/s.
    void dragAndRelease(double dx, double pixelsPerSecond) {
        // From position 1, at 100 pixels per entry, 40 pixels lead to 1.4, and 200 pixels/s are 2
        // entries per second.
        state.dragStart();
        state.dragBy(dx);
        state.release(pixelsPerSecond);
    }

    LiquidNavBarState state;
    // The spies connect to state as they are constructed, so state has to be declared before them.
    // They already listen during SetUp, so a signal sent there would be counted too.
    QSignalSpy selected{&state, &LiquidNavBarState::selected};
    QSignalSpy clicks{&state, &LiquidNavBarState::selectionClick};
};

struct DragCase {
    const char* name;
    double dx;
    double pixelsPerSecond;
    int springTarget;
    int selected; // -1: none
};

// From position 1, 150 pixels reach 2.5, which rounds up to 3. -20 gives 0.8, which rounds back to
// the selected entry, so nothing is reported. -400 would give -3 and is held at 0.
const DragCase kDrags[] = {
    {"ReleasedAt1Point4Stays", 40, 0, 1, -1},
    {"ReleasedAt1Point4ThrownOnwardsSelects2", 40, 200, 2, 2},
    {"ReleasedHalfwaySelectsTheNext", 150, 0, 3, 3},
    {"FlingPastTheEndSelectsTheLast", 250, 5000, 3, 3},
    {"DragClampsAtTheFirstEntry", -400, 0, 0, 0},
    {"BackOnTheSelectedEntrySelectsNothing", -20, 0, 1, -1},
};

class NavBarDrag : public NavBarStateTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(NavBarDrag, SpringsToTheReleaseTargetAndReportsOnlyANewChoice) {
    const DragCase& c = GetParam();
    dragAndRelease(c.dx, c.pixelsPerSecond);
    EXPECT_FALSE(state.dragging());
    // A spring with nothing left to do has already settled on its target.
    EXPECT_EQ(state.springTarget().value_or(state.position()), c.springTarget);
    if (c.selected < 0) {
        EXPECT_EQ(selected.count(), 0);
        EXPECT_EQ(clicks.count(), 0);
    } else {
        ASSERT_EQ(selected.count(), 1);
        EXPECT_EQ(selected.at(0).at(0).toInt(), c.selected);
        EXPECT_EQ(clicks.count(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NavBarDrag, ::testing::ValuesIn(kDrags),
                         testing_support::CaseName{});

TEST_F(NavBarStateTest, TapOnAnotherEntryReportsItWithoutMovingTheBubble) {
    state.tap(3);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 3);
    EXPECT_EQ(clicks.count(), 1);
    // A tap only reports the choice; the bubble sets off when the parent answers with setIndex.
    EXPECT_FALSE(state.springTarget().has_value());
    EXPECT_EQ(state.position(), 1.0);
}

TEST_F(NavBarStateTest, TapOnTheSelectedEntrySpringsBackWithoutReporting) {
    state.dragStart();
    // 30 pixels lead to 1.3, which rounds back to entry 1, so the cancelled drag has no new choice
    // to report.
    state.dragBy(30);
    state.cancelDrag();
    ASSERT_EQ(selected.count(), 0);
    state.tap(1);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(state.springTarget(), std::optional<double>(1.0));
}

TEST_F(NavBarStateTest, ParentChangingTheIndexSpringsToIt) {
    state.setIndex(3);
    EXPECT_EQ(state.springTarget(), std::optional<double>(3.0));
}

TEST_F(NavBarStateTest, IndexChangedDuringADragIsIgnored) {
    state.dragStart();
    state.dragBy(20);
    state.setIndex(3);
    EXPECT_TRUE(state.dragging());
    EXPECT_FALSE(state.springTarget().has_value());
    // The 20 pixels of the drag alone decide the position; the new index must not pull the bubble
    // away from the finger.
    EXPECT_DOUBLE_EQ(state.position(), 1.2);
}

TEST_F(NavBarStateTest, CancelledDragReleasesWithoutSpeed) {
    state.dragStart();
    state.dragBy(60);
    state.cancelDrag();
    // 60 pixels lead to 1.6, and with no speed the nearest entry is 2. A cancelled drag therefore
    // still selects.
    EXPECT_EQ(state.springTarget(), std::optional<double>(2.0));
    EXPECT_EQ(selected.count(), 1);
}

struct BubbleCase {
    const char* name;
    double position;
    bool dragging;
    double velocity;
    QRectF rect;
};

// Entries 100 wide: at rest 66 high, 6 wider than an entry, 6 out of the strip above and below.
const BubbleCase kBubbles[] = {
    {"AtRestOnTheSecondEntry", 1, false, 0, QRectF(97, -6, 106, 66)},
    {"WhileDragging", 1.5, true, 0, QRectF(147, -11, 106, 76)},
    {"StretchedBySpeed", 0, false, 2, QRectF(-12, -3.327, 124, 60.654)},
    {"StretchCappedAtHalf", 2, false, -40, QRectF(172, 1.425, 156, 51.15)},
};

class NavBubble : public ::testing::TestWithParam<BubbleCase> {};

// The expected sizes fit a stretch of 0.09 per unit of speed, at most 0.5. Speed 2 gives 0.18, so
// the width is 100 * 1.18 + 6 = 124 and the height 66 * (1 - 0.45 * 0.18) = 60.654. The centre
// stays where it is, and the direction of the speed does not change the size.
TEST_P(NavBubble, IsAPillCentredOnThePositionAndStretchedBySpeed) {
    const BubbleCase& c = GetParam();
    const QRectF rect = LiquidNavBarState::bubbleRect(c.position, 100, c.dragging, c.velocity);
    EXPECT_NEAR(rect.x(), c.rect.x(), 1e-3);
    EXPECT_NEAR(rect.y(), c.rect.y(), 1e-3);
    EXPECT_NEAR(rect.width(), c.rect.width(), 1e-3);
    EXPECT_NEAR(rect.height(), c.rect.height(), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavBubble, ::testing::ValuesIn(kBubbles),
                         testing_support::CaseName{});

struct EntryCase {
    const char* name;
    double position;
    int entry;
    double closeness;
    double grownScale;
};

const EntryCase kEntries[] = {
    {"OnTheEntry", 2, 2, 1, 1.08},
    {"HalfwayAway", 1.5, 2, 0.5, 1.04},
    {"OneAwayIsNotClose", 1, 2, 0, 1},
    {"FarAway", 3.7, 0, 0, 1},
    {"OvershootBeyondTheLast", 3.2, 3, 0.8, 1.064},
};

class NavEntry : public ::testing::TestWithParam<EntryCase> {};

// Closeness is 1 less the distance in entries, and not below 0; the scale adds 0.08 of it. At 3.2,
// entry 3 has closeness 0.8 and scale 1.064. With true as second argument the scale stays 1.
TEST_P(NavEntry, GrowsByCloseness) {
    const EntryCase& c = GetParam();
    const double d = LiquidNavBarState::closeness(c.position, c.entry);
    EXPECT_NEAR(d, c.closeness, 1e-9);
    EXPECT_NEAR(LiquidNavBarState::entryScale(d, false), c.grownScale, 1e-9);
    EXPECT_EQ(LiquidNavBarState::entryScale(d, true), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavEntry, ::testing::ValuesIn(kEntries),
                         testing_support::CaseName{});

struct TrackerCase {
    const char* name;
    std::vector<std::pair<qint64, double>> samples;
    double velocity;
};

// Times are in milliseconds, so 10 pixels in 10 ms are 1000 per second. In the second row the
// newest sample is at 220, which leaves those at 0 and 50 out of the last 100 ms. A crawl of 4
// pixels in 100 ms, or 40 per second, counts as no speed, and so does a gap of 60 ms before the
// last sample. 500 pixels in 10 ms would be 50000 and is cut to kMaxFling.
const TrackerCase kTrackers[] = {
    {"SteadyMove", {{0, 0}, {10, 10}, {20, 20}, {30, 30}}, 1000},
    {"OnlyTheLast100MsCount", {{0, 0}, {50, 500}, {200, 500}, {210, 510}, {220, 520}}, 1000},
    {"PauseBeforeReleaseIsNoSpeed", {{0, 0}, {10, 10}, {20, 20}, {80, 20}}, 0},
    {"SlowCrawlIsNoFling", {{0, 0}, {50, 2}, {100, 4}}, 0},
    {"FastFlingIsCapped", {{0, 0}, {10, 500}}, VelocityTracker::kMaxFling},
    {"Backwards", {{0, 300}, {10, 290}, {20, 280}}, -1000},
    {"OneSampleIsNoSpeed", {{0, 0}}, 0},
};

class NavVelocity : public ::testing::TestWithParam<TrackerCase> {};

TEST_P(NavVelocity, FitsTheRecentSamples) {
    VelocityTracker tracker;
    // Samples go in oldest first, and the speed is read once after the last of them, as at a
    // release.
    for (const auto& [time, x] : GetParam().samples) {
        tracker.add(time, x);
    }
    EXPECT_NEAR(tracker.velocity(), GetParam().velocity, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavVelocity, ::testing::ValuesIn(kTrackers),
                         testing_support::CaseName{});

} // namespace
