// The controls' state against the fake player, and the time, rate and seek texts.

#include "app/player/format_playback_time.h"
#include "app/player/player_controls_state.h"
#include "app/player/seek_preview_controller.h"

#include "support/case_name.h"
#include "support/fake_media_player.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::FakeMedia;
using testing_support::FakeMediaPlayer;
using testing_support::runTask;

// ---- formatPlaybackTime ----

struct TimeCase {
    const char* name;
    std::chrono::microseconds duration;
    const char* text;
};

class PlaybackTimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(PlaybackTimeText, ReadsAsTheTableSays) {
    EXPECT_EQ(formatPlaybackTime(GetParam().duration), QString::fromLatin1(GetParam().text));
}

// Below an hour, minutes and seconds take two digits each. From 3600 s on, an unpadded hour goes
// in front: 3723 s is 1 h, 2 min and 3 s, so 1:02:03. Fractions are cut, not rounded, so 999999 us
// is still 00:00. The row below zero has a form of its own, with one digit for the minutes.
INSTANTIATE_TEST_SUITE_P(Table, PlaybackTimeText,
                         ::testing::Values(TimeCase{"OneMicrosecondBeforeZero", -1us, "0:00"},
                                           TimeCase{"Zero", 0us, "00:00"},
                                           TimeCase{"FiveMinutesSeven", 307s, "05:07"},
                                           TimeCase{"JustBelowAnHour", 3599900ms, "59:59"},
                                           TimeCase{"OneHour", 3600s, "1:00:00"},
                                           TimeCase{"OneHourTwoMinutesThree", 3723s, "1:02:03"},
                                           TimeCase{"TenHours", 36000s, "10:00:00"},
                                           TimeCase{"TwelveHours", 43200s, "12:00:00"},
                                           TimeCase{"FractionsAreCut", 999999us, "00:00"}),
                         testing_support::CaseName{});

struct RateCase {
    const char* name;
    double rate;
    const char* label;
};

class RateLabel : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateLabel, IsTheShortestDecimalWithAWholeNumbersPoint) {
    EXPECT_EQ(PlayerControlsState::formatRate(GetParam().rate),
              QString::fromLatin1(GetParam().label));
}

// A whole rate keeps one decimal, so 3.0 reads 3.0x, while 0.5 and 1.25 get no padding zeros.
INSTANTIATE_TEST_SUITE_P(
    Rates, RateLabel,
    ::testing::Values(RateCase{"Quarter", 0.25, "0.25x"}, RateCase{"Half", 0.5, "0.5x"},
                      RateCase{"Normal", 1.0, "1.0x"}, RateCase{"OneAndAQuarter", 1.25, "1.25x"},
                      RateCase{"Double", 2.0, "2.0x"}, RateCase{"HoldOfThree", 3.0, "3.0x"}),
    testing_support::CaseName{});

struct SeekTextCase {
    const char* name;
    std::chrono::milliseconds delta;
    const char* text;
};

class RelativeSeekText : public ::testing::TestWithParam<SeekTextCase> {};

TEST_P(RelativeSeekText, HasExactlyThreeDecimals) {
    EXPECT_EQ(PlayerControlsState::relativeSeekText(GetParam().delta),
              QString::fromLatin1(GetParam().text));
}

// MinusHalf guards the sign: -500 ms has zero whole seconds, so a text built from the whole
// seconds alone would lose the minus. Odd shows that milliseconds pass through unrounded, 1234 ms
// as 1.234.
INSTANTIATE_TEST_SUITE_P(Deltas, RelativeSeekText,
                         ::testing::Values(SeekTextCase{"MinusTen", -10s, "-10.000"},
                                           SeekTextCase{"Thirty", 30s, "30.000"},
                                           SeekTextCase{"MinusHalf", -500ms, "-0.500"},
                                           SeekTextCase{"Odd", 1234ms, "1.234"},
                                           SeekTextCase{"Zero", 0ms, "0.000"}),
                         testing_support::CaseName{});

// ---- the state ----

class PlayerControlsTest : public ::testing::Test {
protected:
    // The tests count on both values of this clip: the 100 s is the end that steps are clamped to,
    // and the missing subtitle tracks keep the subtitles button hidden.
    void SetUp() override {
        player.addMedia(QStringLiteral("/v/a.mp4"),
                        FakeMedia{.duration = 100s, .subtitleTracks = 0});
    }
    // Every request the test left pending is answered before the player goes.
    void TearDown() override {
        // The state works on player and previews, so it goes first; the settling afterwards
        // handles what it left in the event queue while both still exist.
        controls.reset();
        settle();
    }
    // Runs the open to its end and then settles, so a state made afterwards starts from the opened
    // clip and not from an empty player.
    void openClip(const QString& path = QStringLiteral("/v/a.mp4"),
                  std::optional<std::chrono::milliseconds> start = std::nullopt) {
        OpenOptions options;
        options.start = start;
        runTask(player.open(path, options));
        settle();
    }
    // One round is not enough, because handling an event can queue another. Twenty rounds bound
    // the wait, so a longer chain of events would still be unfinished on return.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
    }
    // Moves the fake clock in steps of at most 100 ms and settles after each, so the state can
    // react on the way as it would in real playing: 250 ms goes as 100, 100 and 50. A zero or
    // negative time does nothing.
    void advance(std::chrono::milliseconds by) {
        while (by > 0ms) {
            const auto step = std::min(by, std::chrono::milliseconds(100));
            player.clock().advance(step);
            settle();
            by -= step;
        }
    }
    // The fixture keeps ownership, so the returned reference is valid until the next make() or
    // TearDown. Tests that need starting values open the clip before calling this.
    PlayerControlsState& make() {
        controls = std::make_unique<PlayerControlsState>(player, &previews);
        return *controls;
    }

    FakeMediaPlayer player;
    // A preview source that answers each request at once with no picture, so scrubbing in these
    // tests waits for nothing.
    SeekPreviewController previews{
        [](QString, std::chrono::milliseconds) -> QCoro::Task<std::optional<QByteArray>> {
            co_return std::nullopt;
        },
        []() -> QCoro::Task<void> { co_return; }};
    // Declared after player and previews, so that even without the reset in TearDown it would be
    // destroyed before them.
    std::unique_ptr<PlayerControlsState> controls;
};

TEST_F(PlayerControlsTest, StartsFromThePlayersStateAndSetsTheSubtitleDelay) {
    openClip(QStringLiteral("/v/a.mp4"), 30s);
    // Above 100 on purpose: the state has to take the volume over without limiting it to 100.
    runTask(player.setVolume(150));
    PlayerControlsState& state = make();
    settle();
    EXPECT_EQ(state.position(), 30s);
    EXPECT_EQ(state.duration(), 100s);
    EXPECT_EQ(state.volume(), 150);
    EXPECT_EQ(state.lastVolume(), 150);
    EXPECT_TRUE(state.playing());
    EXPECT_EQ(player.mpvProperties().value(QStringLiteral("sub-delay")), QStringLiteral("0"));
    EXPECT_EQ(state.timeText(), QStringLiteral("00:30 / 01:40"));
}

TEST_F(PlayerControlsTest, WithNoDurationYetTheSliderSpansOneMillisecondAndTheEndIsNoLimit) {
    // No clip is open, so the duration is zero. total() answers 1 ms instead, which leaves the
    // slider a span that isn't empty.
    PlayerControlsState& state = make();
    EXPECT_EQ(state.total(), 1.0);
    EXPECT_TRUE(state.timeText().endsWith(QStringLiteral(" / 00:00")));
    state.seekBy(10s);
    EXPECT_EQ(state.position(), 10s) << "no end to clamp at";
    // 10 s less 30 s is -20 s, which is clamped to 0; the lower limit holds even when no end is
    // known.
    state.seekBy(-30s);
    EXPECT_EQ(state.position(), 0s);
}

TEST_F(PlayerControlsTest, AStepBackFromThreeSecondsSendsARelativeSeekAndShowsZero) {
    openClip(QStringLiteral("/v/a.mp4"), 3s);
    PlayerControlsState& state = make();
    // The target would be 3 s - 10 s = -7 s. The command still carries the full step of -10.000
    // and only the shown position is clamped, so the text reads 00:00.
    state.seekBy(-10s);
    settle();
    ASSERT_FALSE(player.mpvCommands().isEmpty());
    EXPECT_EQ(player.mpvCommands().last(),
              (QStringList{QStringLiteral("seek"), QStringLiteral("-10.000"),
                           QStringLiteral("relative+keyframes")}));
    EXPECT_EQ(state.timeText().left(5), QStringLiteral("00:00"));
}

TEST_F(PlayerControlsTest, AStepAfterTheItemCompletedIsAnAbsoluteSeekToTheClampedTarget) {
    openClip();
    // One second more than the clip's 100 s, so that the player reports it as completed.
    advance(101s);
    ASSERT_TRUE(player.state().completed);
    PlayerControlsState& state = make();
    // Absolute seeks are recorded in calls() and relative ones in mpvCommands(), so the two lists
    // tell which kind a step sent.
    const int seeks = static_cast<int>(player.calls().count(QStringLiteral("seek")));
    state.seekBy(10s);
    settle();
    EXPECT_EQ(player.calls().count(QStringLiteral("seek")), seeks + 1);
    EXPECT_TRUE(player.mpvCommands().isEmpty());
    EXPECT_EQ(state.position(), 100s);
    // The step counts from the clamped position, not from the 110 s first asked for: 100 s - 10 s
    // lands at 90 s.
    state.seekBy(-10s);
    settle();
    EXPECT_EQ(player.state().position, 90s);
}

struct StepCase {
    const char* name;
    std::chrono::milliseconds from;
    std::chrono::milliseconds step;
    // Where the player ends up; none: a relative keyframe seek is sent instead.
    std::optional<std::chrono::milliseconds> lands;
};

// The fixture comes from PlayerControlsTest, which has no parameter of its own, and
// WithParamInterface adds the row.
class StepForward : public PlayerControlsTest, public ::testing::WithParamInterface<StepCase> {};

// A step that would reach or pass the end goes exactly to the end, not past it and not nowhere.
TEST_P(StepForward, ThatReachesTheEndSeeksToTheEnd) {
    openClip(QStringLiteral("/v/a.mp4"), GetParam().from);
    PlayerControlsState& state = make();
    state.seekBy(GetParam().step);
    settle();
    // An absolute seek leaves the list of mpv commands empty, while a relative one must be the
    // only command there. Checking the list in both branches shows that a step never sends both.
    if (GetParam().lands) {
        EXPECT_EQ(player.state().position, *GetParam().lands);
        EXPECT_EQ(state.position(), *GetParam().lands);
        EXPECT_TRUE(player.mpvCommands().isEmpty());
    } else {
        ASSERT_EQ(player.mpvCommands().size(), 1);
        EXPECT_EQ(player.mpvCommands().last().value(2), QStringLiteral("relative+keyframes"));
    }
}

// The clip ends at 100 s. From 89999 ms a step of 10 s gives 99999 ms, still short of the end, so
// it stays a relative seek. From 90 s it gives exactly 100 s, which already counts as reaching the
// end, and from 99999 ms the 109999 ms is cut to 100 s.
INSTANTIATE_TEST_SUITE_P(Positions, StepForward,
                         ::testing::Values(StepCase{"WellBeforeTheEnd", 50s, 10s, std::nullopt},
                                           StepCase{"OneMillisecondShort", 89999ms, 10s,
                                                    std::nullopt},
                                           StepCase{"ExactlyToTheEnd", 90s, 10s, 100s},
                                           StepCase{"PastTheEnd", 95s, 10s, 100s},
                                           StepCase{"InTheLastInstant", 99999ms, 10s, 100s}),
                         testing_support::CaseName{});

TEST_F(PlayerControlsTest, WithoutLibmpvAStepIsAnAbsoluteSeek) {
    // Without libmpv there is no command for a relative seek, so the target is worked out here: 50
    // s + 10 s = 60 s.
    player.setMpvPresent(false);
    openClip(QStringLiteral("/v/a.mp4"), 50s);
    make().seekBy(10s);
    settle();
    EXPECT_EQ(player.state().position, 60s);
}

TEST_F(PlayerControlsTest, TheABCycleLoopsBackFromBToA) {
    openClip(QStringLiteral("/v/a.mp4"), 30s);
    PlayerControlsState& state = make();
    state.cycleLoop();
    EXPECT_EQ(state.loopA(), 30s);
    EXPECT_EQ(state.loopTooltip(), QStringLiteral("Tap to set point B"));
    runTask(player.seek(20s));
    settle();
    // 20 s lies before A at 30 s, so a B there would make a loop that ends before it starts. The
    // tap moves A instead and B stays empty, which leaves the cycle waiting for B.
    state.cycleLoop();
    EXPECT_EQ(state.loopA(), 20s) << "at or before A moves A";
    EXPECT_FALSE(state.loopB().has_value());
    runTask(player.seek(39s));
    settle();
    // The clip plays from 39 s to 40 s, so B is set where playing has arrived and not straight
    // after a seek.
    advance(1s);
    state.cycleLoop();
    EXPECT_EQ(state.loopB(), 40s);
    EXPECT_EQ(state.loopStage(), 2);
    EXPECT_EQ(state.loopTooltip(), QStringLiteral("A-B repeat is on (tap to clear)"));
    // Without the loop the position would be 40.2 s. The jump goes back to A at 20 s, and the
    // bound of 21 s leaves room for what plays after it.
    advance(200ms);
    EXPECT_LT(player.state().position, 21s) << "reaching B jumps to A";
    // With both points set, the next tap clears them and the cycle is back at stage 0.
    state.cycleLoop();
    EXPECT_EQ(state.loopStage(), 0);
    EXPECT_EQ(state.loopTooltip(), QStringLiteral("A-B repeat"));
}

TEST_F(PlayerControlsTest, ReleasingTheSliderSeeksToTheRoundedMillisecond) {
    openClip();
    PlayerControlsState& state = make();
    // The slider counts in milliseconds with fractions. 83456.4 is 83 whole seconds, so the label
    // reads 01:23, while current() keeps the exact value under the finger.
    state.scrubTo(83456.4);
    EXPECT_EQ(state.scrubLabel(), QStringLiteral("01:23"));
    EXPECT_EQ(state.current(), 83456.4);
    advance(500ms);
    EXPECT_EQ(state.current(), 83456.4) << "position reports don't move the slider while dragging";
    // The release rounds to a whole millisecond, 83456.4 to 83456, because the player's position
    // has no finer unit in these checks.
    state.endScrub(83456.4);
    settle();
    EXPECT_FALSE(state.scrubbing());
    EXPECT_EQ(player.state().position, 83456ms);
    EXPECT_EQ(state.position(), 83456ms);
}

TEST_F(PlayerControlsTest, MuteRemembersTheVolumeAboveZero) {
    openClip();
    // A volume other than 100 shows that the second toggle brings back the remembered value and
    // not a fixed one.
    runTask(player.setVolume(150));
    PlayerControlsState& state = make();
    state.toggleMute();
    settle();
    EXPECT_EQ(player.state().volume, 0);
    EXPECT_TRUE(state.muted());
    state.toggleMute();
    settle();
    EXPECT_EQ(player.state().volume, 150);
}

TEST_F(PlayerControlsTest, TheSubtitlesButtonShowsForATrackFilesOrWaysToAddThem) {
    player.addMedia(QStringLiteral("/v/subs.mkv"), FakeMedia{.duration = 10s, .subtitleTracks = 1});
    openClip(QStringLiteral("/v/subs.mkv"));
    PlayerControlsState& state = make();
    EXPECT_TRUE(state.showSubtitlesButton()) << "one embedded track";
    // The state is not made again: it has to notice by itself that the new clip has no embedded
    // track.
    openClip(QStringLiteral("/v/a.mp4"));
    EXPECT_FALSE(state.showSubtitlesButton()) << "no track, no files, no way to add";
    // Either source is enough alone, so each flag is tried with the other one off.
    state.setSubtitleSources(false, true);
    EXPECT_TRUE(state.showSubtitlesButton());
    state.setSubtitleSources(true, false);
    EXPECT_TRUE(state.showSubtitlesButton());
}

TEST_F(PlayerControlsTest, TheSpeedLabelFollowsThePlayer) {
    openClip();
    PlayerControlsState& state = make();
    EXPECT_EQ(state.rateLabel(), QStringLiteral("1.0x"));
    state.setRate(1.75);
    settle();
    EXPECT_EQ(state.rateLabel(), QStringLiteral("1.75x"));
    EXPECT_EQ(state.rates().size(), 8);
}

TEST_F(PlayerControlsTest, ResetForNewMediaClearsTheLoopPoints) {
    openClip(QStringLiteral("/v/a.mp4"), 30s);
    PlayerControlsState& state = make();
    state.cycleLoop();
    state.resetForNewMedia();
    settle();
    EXPECT_EQ(state.loopStage(), 0);
    EXPECT_EQ(player.mpvProperties().value(QStringLiteral("sub-delay")), QStringLiteral("0"));
}

TEST_F(PlayerControlsTest, AHiddenLayerIsNotRedrawnButShowsTheLatestValuesWhenShownAgain) {
    openClip();
    PlayerControlsState& state = make();
    QSignalSpy time(&state, &PlayerControlsState::timeChanged);
    state.setShown(false);
    advance(2s);
    // Positions still arrive while the layer is hidden, but nothing is announced. Showing it again
    // sends a single signal that stands for all the missed changes.
    EXPECT_EQ(time.count(), 0);
    state.setShown(true);
    EXPECT_EQ(time.count(), 1);
    // The position comes from the player's reports, so it may differ a little from the 2000 ms
    // that the clock has moved.
    EXPECT_NEAR(static_cast<double>(state.position().count()), 2000, 150);
}

TEST_F(PlayerControlsTest, PreviewAndMarkersStayOnTheBar) {
    openClip();
    PlayerControlsState& state = make();
    state.scrubTo(0);
    // At a width of 600 the track starts at 24 and is 552 long, and the preview is centred by
    // taking off 80. At the start that gives 24 - 80 = -56, which is clamped to 0.
    EXPECT_EQ(state.previewLeft(600), 0) << "clamped at the left edge";
    state.scrubTo(100000);
    // Unclamped this would be 24 + 552 - 80 = 496. The preview is 160 wide, so the furthest left
    // edge that keeps it on the bar is 600 - 160 = 440.
    EXPECT_EQ(state.previewLeft(600), 440) << "clamped at the right edge";
    state.scrubTo(50000);
    // In the middle no clamp applies: 24 + 276 - 80 = 220. The marker uses the same track but
    // takes off only 1, which puts it at 299.
    EXPECT_EQ(state.previewLeft(600), 24 + 552 * 0.5 - 80);
    EXPECT_EQ(state.markerLeft(0.5, 600), 24 + 552 * 0.5 - 1);
    state.endScrub(50000);
}

} // namespace
