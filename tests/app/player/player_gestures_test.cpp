// The gestures over the picture on a screen with the fake player: which drag does what after
// its first 12 pixels, how far a seek drag reaches and that it seeks only on release, the
// brightness and volume halves, double taps by thirds, the hold, the pinch's limits, the tap
// that waits for a possible second one, and the indicators' texts and timing.

#include "tests/app/player/player_screen_fixture.h"

#include "app/player/player_gestures.h"
#include "app/player/player_prefs.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>

namespace player_test {
namespace {

using std::chrono::milliseconds;
using testing_support::runTask;

// Distances in the tests resolve against this size: a seek drag counts pixels against the 800
// width, a brightness or volume drag against the 450 height, and x = 400 divides the two halves.
constexpr QSizeF kLayer(800, 450);

class PlayerGesturesTest : public PlayerScreenTest {
protected:
    // Opens one video, pauses it and only then places it, so that the position stands still and a
    // seek target can be compared exactly. The reference points to the gestures object of the
    // current screen; no test here uses it after closeScreen().
    PlayerGestures& openOn(milliseconds duration, milliseconds position = 0ms) {
        open({video(QStringLiteral("/videos/a.mp4"), duration)});
        runPause();
        fake->jumpTo(position);
        settle();
        return *screen->gestures();
    }
    // This is a toggle and not a plain pause: it pauses only because an opened item plays.
    // AHoldWhilePausedOrSwitchedOffDoesNothing calls it a second time to get playback going again.
    void runPause() {
        screen->controls()->playPause();
        settle();
    }
    // A one-pointer drag through the points (the first is the press), not yet released.
    void drag(PlayerGestures& g, const QList<QPointF>& path) {
        // The path must hold at least one point. Points are places on the layer, not steps from
        // the one before, and a pointer count of 1 with scale 1.0 is what tells a drag from the
        // pinches below, which pass 2.
        g.scaleStart(path.first());
        for (qsizetype i = 1; i < path.size(); ++i) {
            g.scaleUpdate(1, path.at(i), 1.0, kLayer);
        }
    }
    // Collects the raw mpv commands named seek, which is how a double tap moves by an amount. A
    // released drag is counted through calls("seek") instead, so a test that wants no seek at all
    // has to look at both.
    QList<QStringList> seeksSent() const {
        QList<QStringList> seeks;
        for (const QStringList& command : fake->mpvCommands()) {
            // value(0) gives an empty string for a command without words, where at(0) would
            // assert.
            if (command.value(0) == u"seek") {
                seeks.append(command);
            }
        }
        return seeks;
    }
};

// ---- seek drags ----

struct SeekCase {
    const char* name;
    milliseconds duration;
    milliseconds from;
    // Signed: a negative value drags to the left and so backwards.
    double dx; // pixels across the 800-pixel layer
    // Equals from + dx / 800 * max(duration / 10, 120s), kept between zero and the duration. For
    // 300s the tenth is only 30s, so 120s counts: 400 pixels give 60s, and 10s becomes 70s.
    milliseconds target;
};

class SeekDrag : public PlayerGesturesTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekDrag, ReachesItsTargetAndSeeksOnlyOnRelease) {
    const SeekCase& c = GetParam();
    PlayerGestures& g = openOn(c.duration, c.from);
    // Counted from here, so that whatever opening and placing the video called does not matter.
    const int seeksBefore = calls(QStringLiteral("seek"));
    // The distance runs from the press, and the 12 pixels that decide the mode are not taken off:
    // 800 pixels on an hour give the full 360s, 60s to 420s. The points may leave the layer, as
    // here at x = 900. The two pixels of vertical drift must not change the mode.
    drag(g, {{100, 200}, {100 + c.dx / 2, 201}, {100 + c.dx, 202}});
    ASSERT_EQ(g.dragMode(), PlayerGestures::DragMode::Seek);
    // Fatal, because the next line dereferences the target.
    ASSERT_TRUE(g.seekTarget());
    EXPECT_EQ(*g.seekTarget(), c.target);
    EXPECT_TRUE(g.seeking());
    // Lets pending work run first; without it a seek sent too early might not have been counted
    // yet.
    settle();
    EXPECT_EQ(calls(QStringLiteral("seek")), seeksBefore) << "no seek while dragging";
    g.scaleEnd();
    settle();
    EXPECT_EQ(calls(QStringLiteral("seek")), seeksBefore + 1);
    // Exact equality holds because the video is paused and does not move on after the seek.
    EXPECT_EQ(fake->state().position, c.target);
    EXPECT_FALSE(g.seeking());
}

// The limits show in two cases: 10s + 120s would be 130s in a video of 90s, which gives 90s, and
// 30s - 180s would be -150s, which gives zero.
INSTANTIATE_TEST_SUITE_P(Spans, SeekDrag,
                         ::testing::Values(
                             // A full width moves a tenth of the duration, at least two minutes.
                             SeekCase{"AnHourMovesSixMinutesAcrossTheWidth", 3600s, 60s, 800, 420s},
                             SeekCase{"TenMinutesMoveTwoMinutes", 600s, 60s, 800, 180s},
                             SeekCase{"AShortVideoStillMovesTwoMinutesAcross", 300s, 10s, 400, 70s},
                             SeekCase{"AShortVideoStopsAtItsEnd", 90s, 10s, 800, 90s},
                             SeekCase{"BackwardsStopsAtZero", 3600s, 30s, -400, 0s},
                             SeekCase{"HalfTheWidthOfAnHourIsThreeMinutes", 3600s, 0s, 400, 180s}),
                         testing_support::CaseName());

TEST_F(PlayerGesturesTest, ADragUnderTwelvePixelsChangesNothing) {
    PlayerGestures& g = openOn(600s, 60s);
    // Both later points lie 11 pixels from the press, one to the right and one below. The path
    // itself is over 26 pixels long, so this also shows that the threshold measures the distance
    // from the press and not the way travelled.
    drag(g, {{100, 100}, {111, 100}, {100, 111}});
    EXPECT_FALSE(g.dragMode());
    g.scaleEnd();
    settle();
    // Both routes a seek can take are checked, the raw command and the player's own call.
    EXPECT_TRUE(seeksSent().isEmpty());
    EXPECT_EQ(calls(QStringLiteral("seek")), 0);
    EXPECT_TRUE(brightnessSets.isEmpty());
    EXPECT_TRUE(volumeSets.isEmpty());
    EXPECT_EQ(g.indicator(), PlayerGestures::Indicator::None);
}

TEST_F(PlayerGesturesTest, AHorizontalDragOnALiveStreamDoesNothing) {
    // Opened with 0ms, so there is no length from which a seek target could be worked out. The
    // drag below covers 200 pixels, far over the threshold, and still gets no mode.
    open({stream(QStringLiteral("https://example.com/live"), 0ms)});
    PlayerGestures& g = *screen->gestures();
    drag(g, {{100, 100}, {300, 105}});
    EXPECT_FALSE(g.dragMode());
    g.scaleEnd();
    settle();
    EXPECT_EQ(calls(QStringLiteral("seek")), 0);
}

TEST_F(PlayerGesturesTest, WithSeekingOffAHorizontalDragCanStillTurnVertical) {
    // The settings are static and shared, so the tests set them before the screen opens.
    PlayerPrefs::gSeek = false;
    PlayerGestures& g = openOn(600s);
    // 40 pixels across and 2 down: past the threshold and clearly horizontal. The gesture is left
    // undecided rather than given up, which is what lets the next update choose.
    drag(g, {{600, 200}, {640, 202}});
    EXPECT_FALSE(g.dragMode()) << "horizontal, and seeking is off";
    // Seen from the press the pointer is now 40 across and 90 down, so the drag counts as
    // vertical, and a press at x = 600 lies in the volume half.
    g.scaleUpdate(1, QPointF(640, 290), 1.0, kLayer);
    EXPECT_EQ(g.dragMode(), PlayerGestures::DragMode::Volume);
}

TEST_F(PlayerGesturesTest, WithSwipesOffAVerticalDragDoesNothing) {
    PlayerPrefs::gSwipe = false;
    PlayerGestures& g = openOn(600s);
    // With swipes on, this drag of 200 pixels upwards in the left half would set the brightness.
    drag(g, {{100, 300}, {100, 100}});
    EXPECT_FALSE(g.dragMode());
    EXPECT_TRUE(brightnessSets.isEmpty());
}

TEST_F(PlayerGesturesTest, TheSeekIndicatorShowsThePlusSignOfAZeroChange) {
    PlayerGestures& g = openOn(600s, 90s);
    // For 600s the full width is worth 120s, so 200 pixels are 30s: 90s becomes 120s, shown as
    // 02:00.
    drag(g, {{100, 200}, {300, 200}});
    EXPECT_EQ(g.seekTargetText(), QStringLiteral("02:00"));
    EXPECT_EQ(g.seekChangeText(), QStringLiteral("+00:30"));
    // 40 pixels to the left of the press are worth 6s backwards. The same drag crosses its
    // starting point without a new press.
    g.scaleUpdate(1, QPointF(60, 200), 1.0, kLayer);
    EXPECT_EQ(g.seekChangeText(), QStringLiteral("-00:06"));
    // Back at the press the distance is zero, yet the drag stays a seek and keeps its text. Zero
    // takes the plus sign.
    g.scaleUpdate(1, QPointF(100, 200), 1.0, kLayer);
    EXPECT_EQ(g.seekChangeText(), QStringLiteral("+00:00"));
}

// ---- brightness and volume ----

struct SwipeCase {
    const char* name;
    // Where the finger goes down; the half is chosen by this x, since the drags here go straight
    // up.
    double startX;
    PlayerGestures::DragMode mode;
};

class VerticalDrag : public PlayerGesturesTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(VerticalDrag, ChoosesItsHalfAndMovesTheValueByTheHeight) {
    const SwipeCase& c = GetParam();
    PlayerGestures& g = openOn(600s);
    // A volume drag works from the last value the system reported, so this must come before the
    // drag. The brightness case expects the same start of 0.5 without any report.
    volumeListener(0.5); // what the system reports first
    // Up by a third of the height: a third brighter or louder.
    drag(g, {{c.startX, 300}, {c.startX, 250}, {c.startX, 150}});
    ASSERT_EQ(g.dragMode(), c.mode);
    const double expected = 0.5 + 150.0 / 450.0;
    // Each branch also checks that the other value was never set, so a drag cannot move both.
    if (c.mode == PlayerGestures::DragMode::Brightness) {
        ASSERT_FALSE(brightnessSets.isEmpty());
        EXPECT_DOUBLE_EQ(brightnessSets.last(), expected);
        EXPECT_TRUE(volumeSets.isEmpty());
        EXPECT_EQ(g.indicator(), PlayerGestures::Indicator::Brightness);
        EXPECT_EQ(g.indicatorIcon(), QStringLiteral("brightness_high"));
        // The dimming layer reaches 0.85 at zero brightness, so the picture is never quite black.
        // Here (1 - 0.833) * 0.85 gives about 0.142.
        EXPECT_NEAR(screen->dimOpacity(), (1 - expected) * 0.85, 1e-9);
    } else {
        ASSERT_FALSE(volumeSets.isEmpty());
        EXPECT_DOUBLE_EQ(volumeSets.last(), expected);
        EXPECT_TRUE(brightnessSets.isEmpty());
        EXPECT_EQ(g.indicator(), PlayerGestures::Indicator::Volume);
    }
    EXPECT_DOUBLE_EQ(g.indicatorValue(), expected);
    // Far past the top: limited to 1.
    g.scaleUpdate(1, QPointF(c.startX, -2000), 1.0, kLayer);
    EXPECT_DOUBLE_EQ(g.indicatorValue(), 1.0);
}

// The boundary belongs to the right side: x = 400 of 800 already means volume.
INSTANTIATE_TEST_SUITE_P(
    Halves, VerticalDrag,
    ::testing::Values(SwipeCase{"LeftHalfIsBrightness", 100, PlayerGestures::DragMode::Brightness},
                      SwipeCase{"TheMiddleItselfIsVolume", 400, PlayerGestures::DragMode::Volume},
                      SwipeCase{"RightHalfIsVolume", 700, PlayerGestures::DragMode::Volume}),
    testing_support::CaseName());

TEST_F(PlayerGesturesTest, AVolumeDragStartsFromTheLastSystemVolumeAndMutesAtTheBottom) {
    PlayerGestures& g = openOn(600s);
    volumeListener(0.2);
    settle();
    // 300 pixels down are two thirds of the height; 0.2 - 0.667 is below zero and is held at
    // exactly 0, the value for which the muted icon shows.
    drag(g, {{700, 100}, {700, 400}});
    ASSERT_FALSE(volumeSets.isEmpty());
    EXPECT_DOUBLE_EQ(volumeSets.last(), 0.0);
    EXPECT_EQ(g.indicatorIcon(), QStringLiteral("volume_off"));
}

TEST_F(PlayerGesturesTest, TheIndicatorGoes700MillisecondsAfterTheLastChange) {
    PlayerGestures& g = openOn(600s);
    drag(g, {{100, 300}, {100, 250}});
    ASSERT_EQ(g.indicator(), PlayerGestures::Indicator::Brightness);
    advance(500ms);
    // Ten pixels more are enough here: once the mode is chosen, each change counts without a new
    // threshold.
    g.scaleUpdate(1, QPointF(100, 240), 1.0, kLayer);
    // 1000ms after the first change but only 500ms after the second. The next 250ms bring it to
    // 750ms, past the 700ms limit.
    advance(500ms);
    EXPECT_EQ(g.indicator(), PlayerGestures::Indicator::Brightness) << "restarted by the change";
    advance(250ms);
    EXPECT_EQ(g.indicator(), PlayerGestures::Indicator::None);
}

// ---- double taps, taps ----

struct DoubleTapCase {
    const char* name;
    double x; // of 800
    bool tapSetting;
    // Signed seconds, negative for backwards, matching tapSec = 10 in the test.
    int seekSeconds; // 0: no seek
    bool resetsZoom;
};

class DoubleTap : public PlayerGesturesTest, public ::testing::WithParamInterface<DoubleTapCase> {};

TEST_P(DoubleTap, SeeksInTheOuterThirdsAndResetsTheZoomOtherwise) {
    const DoubleTapCase& c = GetParam();
    PlayerPrefs::gTap = c.tapSetting;
    PlayerPrefs::tapSec = 10;
    PlayerGestures& g = openOn(600s, 60s);
    // Zoomed in and panned first.
    g.scaleStart(QPointF(400, 225));
    g.scaleUpdate(2, QPointF(420, 235), 2.0, kLayer);
    g.scaleEnd();
    ASSERT_DOUBLE_EQ(g.zoom(), 2.0);
    // The order matters: doubleTap() receives only the width, and the place of the tap comes from
    // this earlier call.
    g.doubleTapDown(c.x, 200);
    g.doubleTap(800);
    settle();
    const QList<QStringList> seeks = seeksSent();
    if (c.seekSeconds != 0) {
        ASSERT_EQ(seeks.size(), 1);
        // The amount is sent as text with three decimals, such as -10.000 for the left third.
        EXPECT_EQ(seeks.first().value(1), QStringLiteral("%1.000").arg(c.seekSeconds));
        EXPECT_TRUE(screen->controlsVisible());
    } else {
        EXPECT_TRUE(seeks.isEmpty());
    }
    // Compares one combined answer with the expectation: a reset needs both the zoom at 1 and no
    // pan, while a case that seeks needs at least one of them still in place.
    EXPECT_EQ(g.zoom() == 1.0 && g.pan().isNull(), c.resetsZoom);
}

// The thirds end at 266.67 and 533.33 of 800, and both lines belong to the middle. With the tap
// setting off, the outer thirds behave like the middle.
INSTANTIATE_TEST_SUITE_P(
    Thirds, DoubleTap,
    ::testing::Values(DoubleTapCase{"LeftThirdSeeksBack", 100, true, -10, false},
                      DoubleTapCase{"RightThirdSeeksOn", 700, true, 10, false},
                      DoubleTapCase{"OnTheOneThirdLineDoesNotSeek", 800.0 / 3, true, 0, true},
                      DoubleTapCase{"OnTheTwoThirdsLineDoesNotSeek", 1600.0 / 3, true, 0, true},
                      DoubleTapCase{"MiddleResetsTheZoom", 400, true, 0, true},
                      DoubleTapCase{"WithTapsOffTheLeftOnlyResetsTheZoom", 100, false, 0, true}),
    testing_support::CaseName());

TEST_F(PlayerGesturesTest, ATapTogglesTheControlsOnceTheDoubleTapIntervalHasPassed) {
    PlayerGestures& g = openOn(600s);
    ASSERT_TRUE(screen->controlsVisible());
    g.tap();
    // Stops 50ms short of the interval; the 100ms further down end 50ms past it. The small steps
    // let the timers fire close to their time.
    advance(kDoubleTapInterval - 50ms, 10ms);
    EXPECT_TRUE(screen->controlsVisible()) << "a second tap may still come";
    advance(100ms, 10ms);
    EXPECT_FALSE(screen->controlsVisible());
    // A second toggle would bring the controls back during these two seconds.
    advance(2s);
    EXPECT_FALSE(screen->controlsVisible()) << "toggled once";
}

TEST_F(PlayerGesturesTest, ADoubleTapDoesNotToggleTheControls) {
    PlayerGestures& g = openOn(600s);
    g.tap();
    advance(100ms, 10ms);
    // The second tap arrives while the first still waits and has to cancel it. x = 400 lies in the
    // middle third, so no seek gets in the way.
    g.doubleTapDown(400, 200);
    g.doubleTap(800);
    // Waits long enough for a tap that was not cancelled to have hidden the controls.
    advance(1s, 10ms);
    EXPECT_TRUE(screen->controlsVisible());
}

// ---- pinch ----

TEST_F(PlayerGesturesTest, APinchZoomsBetweenOneAndFourAndPansWithinThePicture) {
    PlayerGestures& g = openOn(600s);
    g.scaleStart(QPointF(400, 225));
    // A scale of 6 asks for more than the upper limit, so the zoom stops at 4.
    g.scaleUpdate(2, QPointF(400, 225), 6.0, kLayer);
    EXPECT_DOUBLE_EQ(g.zoom(), 4.0);
    // The centre moves by 3000 and 2000 pixels, far past what the pan allows at zoom 4: 1200 and
    // 675.
    g.scaleUpdate(2, QPointF(3400, 2225), 6.0, kLayer);
    // The pan is held within (zoom - 1) / 2 of the layer each way.
    EXPECT_DOUBLE_EQ(g.pan().x(), 800 * 1.5);
    EXPECT_DOUBLE_EQ(g.pan().y(), 450 * 1.5);
    g.scaleEnd();
    g.scaleStart(QPointF(400, 225));
    g.scaleUpdate(2, QPointF(400, 225), 0.1, kLayer);
    EXPECT_DOUBLE_EQ(g.zoom(), 1.0);
    // At zoom 1 the limit is (1 - 1) / 2 = 0, so any pan becomes zero and the picture cannot leave
    // its place.
    EXPECT_EQ(g.clampPan(QPointF(50, -50), kLayer), QPointF(0, 0));
    EXPECT_FALSE(g.dragMode()) << "a pinch is no drag";
}

TEST_F(PlayerGesturesTest, TheZoomStaysForTheNextItem) {
    open({video(QStringLiteral("/videos/a.mp4")), video(QStringLiteral("/videos/b.mp4"))});
    // The same gestures object serves the whole queue, so the reference stays good across
    // playNext() and the zoom is carried over.
    PlayerGestures& g = *screen->gestures();
    g.scaleStart(QPointF(400, 225));
    g.scaleUpdate(2, QPointF(400, 225), 2.5, kLayer);
    g.scaleEnd();
    screen->playNext();
    settle();
    EXPECT_DOUBLE_EQ(g.zoom(), 2.5);
}

// ---- hold ----

TEST_F(PlayerGesturesTest, AHoldPlaysAtTheHoldSpeedAndTheReleaseRestoresTheRate) {
    // Both speeds are set before the item opens; the first assertion shows that opening applies
    // the saved 1.25, the rate the release has to find again.
    PlayerPrefs::holdSpeed = 3.0;
    PlayerPrefs::speed = 1.25;
    open({video(QStringLiteral("/videos/a.mp4"))});
    PlayerGestures& g = *screen->gestures();
    settle();
    ASSERT_DOUBLE_EQ(fake->state().rate, 1.25);
    g.longPressStart();
    settle();
    EXPECT_TRUE(g.holding());
    EXPECT_EQ(g.holdText(), QStringLiteral("3x speed"));
    EXPECT_DOUBLE_EQ(fake->state().rate, 3.0);
    // The player pauses itself meanwhile; the release restores the rate all the same.
    runPause();
    // The end of the hold must not depend on playback still running, or the player would stay at
    // 3.0.
    g.longPressEnd();
    settle();
    EXPECT_FALSE(g.holding());
    EXPECT_DOUBLE_EQ(fake->state().rate, 1.25);
    EXPECT_DOUBLE_EQ(PlayerPrefs::speed, 1.25) << "the hold's rate is never the speed setting";
}

TEST_F(PlayerGesturesTest, AHoldWhilePausedOrSwitchedOffDoesNothing) {
    PlayerGestures& g = openOn(600s); // paused
    g.longPressStart();
    settle();
    EXPECT_FALSE(g.holding());
    // Playing again, so that only the switched-off setting can stop the second hold; the first was
    // stopped by the pause.
    runPause(); // playing again
    PlayerPrefs::gHold = false;
    g.longPressStart();
    settle();
    EXPECT_FALSE(g.holding());
    EXPECT_DOUBLE_EQ(fake->state().rate, 1.0);
}

TEST_F(PlayerGesturesTest, ClosingDuringAHoldRestoresTheSavedRate) {
    PlayerPrefs::speed = 1.5;
    open({video(QStringLiteral("/videos/a.mp4"))});
    settle();
    // No release follows: closing the screen alone has to end the hold, or the player, which
    // outlives the screen, would keep the hold speed.
    screen->gestures()->longPressStart();
    settle();
    ASSERT_DOUBLE_EQ(fake->state().rate, PlayerPrefs::holdSpeed);
    closeScreen();
    EXPECT_DOUBLE_EQ(fake->state().rate, 1.5);
}

// ---- closing ----

TEST_F(PlayerGesturesTest, ClosingAfterAnotherOwnerTookThePlayerStillEndsTheListenerAndTheDimming) {
    PlayerGestures& g = openOn(600s);
    ASSERT_TRUE(volumeListener);
    // Down by 300 of 450 pixels takes the brightness from 0.5 to its floor, where the dimming is
    // 0.85.
    drag(g, {{100, 100}, {100, 400}});
    EXPECT_GT(screen->dimOpacity(), 0.8);
    // Music (or a newer screen) takes the shared player before this screen closes.
    handler->setOnStop(PlaybackAudioHandler::newStopOwner(), [] {});
    // Set by the new owner. A screen that still owned the player would put the volume back to 100
    // on closing, so 70 shows that it left the player alone while still cleaning up what is its
    // own.
    runTask(fake->setVolume(70));
    closeScreen();
    EXPECT_EQ(volumeStops, 1);
    EXPECT_FALSE(volumeListener);
    EXPECT_EQ(brightnessResets, 1);
    EXPECT_DOUBLE_EQ(fake->state().volume, 70) << "the player stays as its new owner set it";
}

TEST_F(PlayerGesturesTest, ClosingAsTheOwnerEndsTheListenerAndTheDimmingToo) {
    openOn(600s);
    closeScreen();
    EXPECT_EQ(volumeStops, 1);
    // No drag came before, so the brightness is reset once on closing even when it was never
    // changed.
    EXPECT_EQ(brightnessResets, 1);
}

// ---- texts ----

TEST(PlayerGesturesSpeedText, WholeNumbersHaveNoDecimals) {
    // The same text goes into the label of a hold, as in "3x speed": trailing zeros are dropped
    // but the needed decimals stay.
    EXPECT_EQ(PlayerGestures::formatSpeed(2.0), QStringLiteral("2"));
    EXPECT_EQ(PlayerGestures::formatSpeed(3.0), QStringLiteral("3"));
    EXPECT_EQ(PlayerGestures::formatSpeed(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(PlayerGestures::formatSpeed(0.25), QStringLiteral("0.25"));
}

} // namespace
} // namespace player_test
