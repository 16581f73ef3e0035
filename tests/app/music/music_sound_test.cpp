// The music controller's transitions and sound on a fake shared player and a fake clock: pause
// and resume fades, the sleep timer, volume and replay gain, crossfades, the position clock,
// seeking, the rate and the equaliser.
#include "app/async/detach.h"
#include "app/music/crossfade_tail.h"
#include "app/music/music_cast.h"
#include "app/platform/url_launcher.h"
#include "app/player/eq_filter.h"

#include "controller_rig.h"
#include "music_items.h"
#include "qt_print.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing_support::FakeMedia;
using testing_support::FakeMediaPlayer;

namespace music_test {
namespace {

// Plays songs through the music controller on a rig with a fake player and a fake clock, and
// checks the volumes, player calls and state that result. Tests build their queue with queueOf,
// which also gives the player the media for each song id, then start it and let time pass through
// the rig. The rig keeps each volume change with its time, so tests clear that list just before
// the action they measure. Casting is checked with a cast that only notes its calls.
FakeMedia audio(milliseconds duration) {
    return FakeMedia{.duration = duration, .width = 0, .height = 0};
}

// A running cast that records what the controller asks of it.
class RecordingCast final : public MusicCast {
public:
    QCoro::Task<void> start(std::optional<QString>, std::chrono::microseconds, QString,
                            std::optional<QUrl>) override {
        calls.append(QStringLiteral("start"));
        co_return;
    }
    QCoro::Task<void> play() override {
        calls.append(QStringLiteral("play"));
        // The call is noted before the refusal, so a refused play still shows up in calls. The
        // exception reaches whoever awaits the task.
        if (refuse) {
            throw std::runtime_error("the receiver refused");
        }
        co_return;
    }
    QCoro::Task<void> pause() override {
        calls.append(QStringLiteral("pause"));
        // As with play, a refused pause has already been noted.
        if (refuse) {
            throw std::runtime_error("the receiver refused");
        }
        co_return;
    }
    QCoro::Task<void> stop() override {
        calls.append(QStringLiteral("stop"));
        co_return;
    }
    QStringList calls;
    // Play and pause fail.
    bool refuse = false;
};

class MusicSound : public ::testing::Test {
protected:
    QList<PlayItem> queueOf(const char* letters, milliseconds length) {
        // The items take their length in whole seconds, the player's media in milliseconds.
        QList<PlayItem> items = songs(letters, length.count() / 1000);
        for (const PlayItem& item : items) {
            rig.player.addMedia(item.id(), audio(length));
        }
        return items;
    }
    void setTags(const QList<std::pair<QString, QString>>& tags) { rig.setTags(tags); }
    // The volumes set since the given time.
    QList<double> volumesSince(milliseconds since) const {
        QList<double> values;
        for (const ControllerRig::VolumeChange& change : rig.volumes()) {
            // The given time itself is included, so a change made at the moment of a key press
            // counts; zero gives the whole list since it was last cleared.
            if (change.at >= since) {
                values.append(change.volume);
            }
        }
        return values;
    }

    ControllerRig rig;
};

// ---- pause and resume fades ----

TEST_F(MusicSound, APauseFadesOutInEightStepsOf35MillisecondsThenPauses) {
    rig.controller.start(queueOf("A", 10s), 0);
    rig.pass(1s);
    rig.clearVolumes();
    const milliseconds pressed = rig.clock.now();
    rig.controller.playOrPause();
    rig.pass(400ms);
    // Eight steps of 12.5 lead from 100 down to silence. The ninth value puts the volume back once
    // the song is paused, so that a later start is not silent.
    EXPECT_EQ(volumesSince(pressed), (QList<double>{87.5, 75, 62.5, 50, 37.5, 25, 12.5, 0, 100}));
    ASSERT_EQ(rig.volumes().size(), 9);
    // The first step falls on the press itself, so the eighth comes after seven intervals, at 245
    // ms.
    EXPECT_EQ(rig.volumes().at(7).at - pressed, 7 * 35ms);
    EXPECT_FALSE(rig.controller.playing());
    EXPECT_EQ(rig.calls(QStringLiteral("pause")), 1);
}

TEST_F(MusicSound, ASecondPressDuringTheFadeOutFadesBackIn) {
    rig.controller.start(queueOf("A", 10s), 0);
    rig.pass(1s);
    rig.controller.playOrPause();
    // Steps at 0, 35 and 70 ms have brought the volume to 62.5, and the pause that follows the
    // last step is still to come.
    rig.pass(80ms);
    rig.clearVolumes();
    rig.controller.playOrPause();
    rig.pass(400ms);
    QList<double> values = volumesSince(0ms);
    EXPECT_EQ(values.last(), 100);
    // Starting the fade-in from zero or from full volume would show here as a drop.
    EXPECT_TRUE(std::is_sorted(values.cbegin(), values.cend())) << "the volume only rises";
    EXPECT_TRUE(rig.controller.playing());
    // The player was never paused, so the sound has no gap.
    EXPECT_EQ(rig.calls(QStringLiteral("pause")), 0);
}

TEST_F(MusicSound, APausedSongFadesInFromSilence) {
    rig.controller.start(queueOf("A", 10s), 0, MusicStartOptions{.play = false});
    rig.pass(100ms);
    rig.clearVolumes();
    rig.controller.playOrPause();
    rig.pass(400ms);
    // Nine values for eight steps: the leading zero silences the player before the rise.
    EXPECT_EQ(volumesSince(0ms), (QList<double>{0, 12.5, 25, 37.5, 50, 62.5, 75, 87.5, 100}));
    EXPECT_TRUE(rig.controller.playing());
}

TEST_F(MusicSound, WithoutTheFadeOptionPlayOrPauseTogglesAtOnce) {
    rig.library.setFade(false);
    rig.controller.start(queueOf("A", 10s), 0);
    rig.pass(1s);
    rig.clearVolumes();
    rig.controller.playOrPause();
    // Shorter than one 35 ms fade step, so only an immediate pause passes.
    rig.pass(20ms);
    EXPECT_FALSE(rig.controller.playing());
    EXPECT_TRUE(volumesSince(0ms).isEmpty());
}

// The flag says whether the song must be paused in the end. The actions are plain function
// pointers, so they can use only the rig they are given.
struct InterruptCase {
    const char* name;
    void (*interrupt)(ControllerRig&);
    bool paused;
};

class MusicSoundInterruptedFade : public MusicSound,
                                  public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(MusicSoundInterruptedFade, OnlyANewSongTakesTheUsersPauseBack) {
    // Two songs, so that skipping has a next one to go to.
    rig.controller.start(queueOf("AB", 10s), 0);
    rig.pass(1s);
    rig.controller.playOrPause();
    // The fade-out needs 245 ms for its steps, so the interruption lands in the middle of it.
    rig.pass(70ms);
    GetParam().interrupt(rig);
    rig.pass(500ms);
    EXPECT_EQ(rig.controller.playing(), !GetParam().paused);
    // The volume must end at the controller's level and not stay at whatever step the fade had
    // reached.
    EXPECT_EQ(rig.player.state().volume, rig.controller.level());
}

// A change of volume or gain cuts the fade short, but the pause the user asked for still happens.
// A new song is a fresh wish to hear something, so it plays.
const InterruptCase kInterrupts[] = {
    {"ByTheVolume", [](ControllerRig& r) { r.controller.setVolume(150); }, true},
    {"ByTheReplayGainOption", [](ControllerRig& r) { r.library.setReplayGain(true); }, true},
    {"ByANewSong", [](ControllerRig& r) { r.controller.skipNext(); }, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicSoundInterruptedFade, ::testing::ValuesIn(kInterrupts),
                         testing_support::CaseName{});

// ---- the sleep timer ----

struct SleepCase {
    const char* name;
    milliseconds after;
    // Counted from the moment the timer is set.
    milliseconds fadeStart;
    // One step for each 250 ms of fade: five seconds make 20, ten seconds make 40.
    int steps;
};

class MusicSoundSleep : public MusicSound, public ::testing::WithParamInterface<SleepCase> {};

TEST_P(MusicSoundSleep, FadesOutOverItsEndThenPauses) {
    const SleepCase& c = GetParam();
    const PlayItem stream = streamItem(QStringLiteral("night"));
    // An hour of sound outlasts the longest timer here, so the end of the media cannot be what
    // stops it.
    rig.player.addMedia(stream.uri()->toString(), audio(60min));
    rig.controller.start({stream}, 0);
    rig.pass(100ms);
    const milliseconds set = rig.clock.now();
    rig.controller.setSleepTimer(c.after);
    EXPECT_EQ(rig.controller.sleepAt(), set + c.after);
    // Coarse steps up to just before the fade, fine steps through it.
    rig.pass(c.fadeStart - 500ms, c.after > 1min ? 500ms : 5ms);
    EXPECT_TRUE(rig.controller.sleepAt());
    // Half a second before the fade, so the first change recorded is the first fade step.
    rig.clearVolumes();
    rig.pass(c.after - c.fadeStart + 1s);
    EXPECT_FALSE(rig.controller.sleepAt());
    EXPECT_FALSE(rig.controller.playing());
    const QList<double> values = volumesSince(0ms);
    // The extra value is the volume put back after the pause.
    ASSERT_EQ(values.size(), c.steps + 1);
    // The first step already lowers the volume: with 20 steps it is 95.
    EXPECT_DOUBLE_EQ(values.at(0), 100.0 * (c.steps - 1) / c.steps);
    EXPECT_EQ(values.at(c.steps - 1), 0);
    EXPECT_EQ(values.last(), 100) << "the volume is back once paused";
    EXPECT_EQ(rig.volumes().first().at - set, c.fadeStart);
    // The steps begin with the fade, so the last is one interval before the deadline. For ten
    // seconds, the twentieth step comes at 5 s plus 19 times 250 ms, which is 9.75 s.
    EXPECT_EQ(rig.volumes().at(c.steps - 1).at - set, c.after - 250ms);
}

const SleepCase kSleeps[] = {
    {"TenSecondsFadeForFive", 10s, 5s, 20},
    {"FifteenMinutesFadeOverTheLastTenSecondsInFortySteps", 15min, 15min - 10s, 40},
    {"ThirtySecondsFadeForTen", 30s, 20s, 40},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicSoundSleep, ::testing::ValuesIn(kSleeps),
                         testing_support::CaseName{});

TEST_F(MusicSound, ASleepFadeGoesOnOverASongChangeAndAVolumeChangeAndStillPauses) {
    rig.controller.start(queueOf("AB", 7s), 0);
    rig.pass(100ms);
    rig.controller.setSleepTimer(10s);
    // The fade is the last five seconds of the ten, so it began at 5.1 s and is about a second old
    // by now.
    rig.pass(6s);
    const double before = rig.player.state().volume;
    EXPECT_LT(before, 100);
    rig.controller.setVolume(120);
    // Now at 7.6 s, past the end of the first 7 s song but before the deadline at 10.1 s.
    rig.pass(1500ms);
    ASSERT_EQ(rig.controller.index(), 1) << "the song changed during the fade";
    EXPECT_LE(rig.player.state().volume, before) << "no new song plays louder";
    rig.pass(3s);
    EXPECT_FALSE(rig.controller.playing());
    // The volume chosen during the fade is the one put back, not the 100 from before it.
    EXPECT_EQ(rig.player.state().volume, 120);
}

TEST_F(MusicSound, TurningTheSleepTimerOffDuringItsFadeBringsTheVolumeBack) {
    rig.controller.start(queueOf("A", 60s), 0);
    rig.controller.setSleepTimer(10s);
    // Two seconds into the fade, which began at five.
    rig.pass(7s);
    EXPECT_LT(rig.player.state().volume, 100);
    rig.controller.setSleepTimer();
    // This goes past the old deadline at 10 s, so a timer still running would have paused the
    // song.
    rig.pass(4s);
    EXPECT_TRUE(rig.controller.playing());
    EXPECT_EQ(rig.player.state().volume, 100);
}

TEST_F(MusicSound, AtTheSleepDeadlineARunningCastPauses) {
    rig.controller.start(queueOf("A", 60s), 0, MusicStartOptions{.play = false});
    rig.pass(100ms);
    auto cast = std::make_shared<RecordingCast>();
    rig.controller.setCastSession(cast, true);
    rig.controller.setSleepTimer(10s);
    rig.pass(10s + 100ms, 20ms);
    // At the deadline the cast gets a pause only; it is not stopped and remains the controller's
    // session.
    EXPECT_EQ(cast->calls, QStringList{QStringLiteral("pause")});
    EXPECT_FALSE(rig.controller.castPlaying());
    EXPECT_EQ(rig.controller.castSession(), cast);

    // Moving within the queue and then starting another one must leave a single stop in the calls.
    rig.controller.jumpTo(0);
    rig.controller.start(queueOf("B", 60s), 0);
    rig.pass(100ms);
    EXPECT_EQ(cast->calls, (QStringList{QStringLiteral("pause"), QStringLiteral("stop")}))
        << "a load ends the cast";
    EXPECT_FALSE(rig.controller.castSession());
}

TEST_F(MusicSound, TheEndOfSongModeStopsARepeatOneLoopAndEndsWithTheSong) {
    PlayerPrefs::repeat = PlayRepeat::one;
    rig.controller.start(queueOf("AB", 3s), 0);
    rig.pass(100ms);
    // In this mode the player repeats the file by itself and would not reach a completed state.
    ASSERT_EQ(rig.player.state().loop, LoopMode::File);
    rig.controller.setSleepTimer(std::nullopt, true);
    rig.pass(100ms);
    EXPECT_EQ(rig.player.state().loop, LoopMode::None);
    // Longer than the rest of the 3 s song, so it has run out.
    rig.pass(4s, 20ms);
    EXPECT_TRUE(rig.player.state().completed);
    EXPECT_FALSE(rig.controller.sleepAtEnd()) << "the end of the song cleared the mode";
    EXPECT_EQ(rig.controller.index(), 0);
    // Still the first open: the end neither moved on to B nor loaded A again.
    EXPECT_EQ(rig.calls(QStringLiteral("open")), 1);
    EXPECT_EQ(rig.player.state().loop, LoopMode::File) << "repeat one is back";
}

// ---- volume and replay gain ----

struct VolumeCase {
    const char* name;
    double volume;
    // Empty means that the song gets no tags.
    const char* gainTag;
    bool replayGain;
    double expectedVolume;
    double expectedLevel;
};

class MusicSoundVolume : public MusicSound, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(MusicSoundVolume, TheLevelIsTheVolumeTimesTheSongsGainWithinZeroTo200) {
    const VolumeCase& c = GetParam();
    if (c.gainTag[0] != 0) {
        setTags({{QStringLiteral("title"), QStringLiteral("x")},
                 {QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QString::fromLatin1(c.gainTag)}});
    }
    // Both the option and the tags are in place before the start, so the first look at the tags
    // already finds them.
    rig.library.setReplayGain(c.replayGain);
    rig.controller.start(queueOf("A", 60s), 0);
    rig.controller.setVolume(c.volume);
    rig.pass(500ms);
    EXPECT_EQ(rig.controller.volume(), c.expectedVolume);
    // Compared with a tolerance because -6.02 dB is a factor of about 0.50003, not exactly a half.
    EXPECT_NEAR(rig.controller.level(), c.expectedLevel, 0.1);
    EXPECT_NEAR(rig.player.state().volume, c.expectedLevel, 0.1);
}

// The volume is held between 100 and 200 before the gain is applied. +9 dB is a factor of about
// 2.8, so from 150 the product is far above 200 and is cut there, while volume() still says 150.
const VolumeCase kVolumes[] = {
    {"BelowTheRangeIs100", 50, "", false, 100, 100},
    {"AboveTheRangeIs200", 250, "", false, 200, 200},
    {"AGainOfMinusSixHalvesTheLevel", 100, "-6.02 dB", true, 100, 50},
    {"TheGainIsIgnoredWithTheOptionOff", 100, "-6.02 dB", false, 100, 100},
    {"AFactorOfTwoAt150PlaysAt200", 150, "+9 dB", true, 150, 200},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicSoundVolume, ::testing::ValuesIn(kVolumes),
                         testing_support::CaseName{});

TEST_F(MusicSound, TagsListedLateAreReadOnALaterTryAndTheLoadEndsWithoutThem) {
    rig.library.setReplayGain(true);
    // The player lists no tags at first, so the first try finds none.
    setTags({});
    rig.controller.start(queueOf("A", 60s), 0);
    rig.pass(100ms);
    EXPECT_TRUE(rig.controller.lyricsLoading());
    // Lower case and without the unit, unlike the tag in the volume cases: both spellings must be
    // understood.
    setTags({{QStringLiteral("replaygain_track_gain"), QStringLiteral("-6.02")}});
    rig.pass(400ms);
    EXPECT_NEAR(rig.player.state().volume, 50, 0.1) << "the second try found the tag";
    EXPECT_FALSE(rig.controller.lyricsLoading());

    setTags({});
    rig.controller.start(queueOf("B", 60s), 0);
    rig.pass(500ms);
    EXPECT_TRUE(rig.controller.lyricsLoading()) << "a third try is still to come";
    // By 800 ms the last try has been made, and the loading state ends even though no tags came.
    rig.pass(300ms);
    EXPECT_FALSE(rig.controller.lyricsLoading());
    // B has no gain of its own and must not keep the 50 that A's tag gave.
    EXPECT_EQ(rig.player.state().volume, 100);
}

// ---- crossfade ----

class MusicSoundCrossfade : public MusicSound {
protected:
    // Four seconds, set before a test starts its queue. A song must then last at least 12 s to be
    // crossfaded.
    void SetUp() override { PlayerPrefs::crossfade = 4; }
    // Null when there is no tail. The controller disposes of the tail, so tests that outlive it
    // watch it through a QPointer.
    FakeMediaPlayer* tail() const {
        return dynamic_cast<FakeMediaPlayer*>(rig.controller.crossfadeTail());
    }
};

// Three crossfades of 4 s make 12 s, more than this song has.
TEST_F(MusicSoundCrossfade, ASongShorterThanThreeCrossfadesNeitherFadesNorPreloads) {
    rig.controller.start(queueOf("AB", 10s), 0);
    rig.pass(10500ms, 20ms);
    EXPECT_EQ(rig.calls(QStringLiteral("createIndependent")), 0);
    EXPECT_EQ(rig.calls(QStringLiteral("append")), 0);
    EXPECT_EQ(rig.controller.index(), 1) << "the completion opened the next song";
    // One open for each song; the second came only after the first had ended.
    EXPECT_EQ(rig.calls(QStringLiteral("open")), 2);
}

TEST_F(MusicSoundCrossfade, TheTailFinishesTheSongWhileTheNextOneRampsInAndIsThenDisposed) {
    rig.controller.start(queueOf("AB", 20s), 0);
    ASSERT_TRUE(rig.passUntil([&] { return rig.calls(QStringLiteral("createIndependent")) > 0; }));
    EXPECT_EQ(rig.player.state().position, 16s) << "the first report with 4 s or less left";
    // Lets the opening of the tail finish before its state is read.
    rig.settle();
    ASSERT_NE(tail(), nullptr);
    FakeMediaPlayer* made = tail();
    // Becomes null when the tail is deleted, which the plain pointer cannot show.
    QPointer<FakeMediaPlayer> watch(made);
    EXPECT_FALSE(made->state().playing) << "opened paused, ahead of the shared player";
    // The tail waits 450 ms further on than the report that led to it, which leaves time to open
    // it and start it as the song gets there.
    EXPECT_EQ(made->state().position, 16s + 450ms);
    // Two copies of the song at one level could cancel out while both play.
    EXPECT_DOUBLE_EQ(made->state().volume, 100 * CrossfadeTail::kOverlapShare);

    ASSERT_TRUE(rig.passUntil(
        [&] {
            // Checked on each turn of the wait. The turn on which the index changes is let off,
            // because the ramps may already have begun.
            EXPECT_TRUE(rig.controller.index() == 1 ||
                        made->state().volume == 100 * CrossfadeTail::kOverlapShare)
                << "softer while the shared player still plays the song";
            return rig.controller.index() == 1;
        },
        1s));
    EXPECT_TRUE(made->state().playing);
    // A fresh output sounds tens of milliseconds after its position starts to run.
    EXPECT_GE(made->state().position, 16s + 450ms + CrossfadeTail::kHeardAfter)
        << "the shared player moved on only once the tail surely sounded";
    // The song started with the clock at zero, so clock time and song position can be compared
    // directly. The next check allows the handover 30 ms at most.
    EXPECT_GE(rig.clock.now(), 16s + 450ms + CrossfadeTail::kHeardAfter);
    EXPECT_LT(rig.clock.now(), 16s + 450ms + CrossfadeTail::kHeardAfter + 30ms);
    // The fades last what the song has left, in steps of 100 ms.
    const int steps = static_cast<int>((20s - made->state().position) / 100ms);
    // Less than one step of 100 ms, so only the first has been taken.
    rig.pass(20ms);
    EXPECT_DOUBLE_EQ(rig.player.state().volume, 100.0 / steps)
        << "the next song starts at the ramp's first step";

    // Around the middle of both ramps, so broad ranges are enough: one song is rising while the
    // other falls.
    rig.pass(2s, 20ms);
    EXPECT_GT(rig.player.state().volume, 40);
    EXPECT_LT(rig.player.state().volume, 70);
    EXPECT_GT(made->state().volume, 30);
    EXPECT_LT(made->state().volume, 60);

    // The watch is asked first, so a deleted tail is not read. The assertion after it makes sure
    // the wait ended through silence and not through deletion.
    ASSERT_TRUE(rig.passUntil([&] { return !watch || made->state().volume == 0; }, 2s));
    ASSERT_TRUE(watch);
    EXPECT_FALSE(made->state().completed) << "the tail falls silent with its song, not after";
    EXPECT_GE(rig.player.state().volume, 90);

    rig.pass(1s, 20ms);
    EXPECT_EQ(rig.player.state().volume, 100);
    EXPECT_FALSE(watch) << "the tail was disposed of";
    EXPECT_EQ(rig.controller.crossfadeTail(), nullptr);
    // One open for A and one for B. The crossfade had already moved the queue on, so the end of A
    // must not open anything more.
    EXPECT_EQ(rig.calls(QStringLiteral("open")), 2);
    EXPECT_EQ(rig.playCount(QStringLiteral("/m/B.mp3")), 1);
}

TEST_F(MusicSoundCrossfade, LessThanAQuarterSecondPastTheWindowNoCrossfadeStarts) {
    rig.controller.start(queueOf("AB", 20s), 0);
    rig.pass(10s, 20ms);
    // Jumps over the start of the crossfade and leaves half a second, too little for a tail to be
    // opened and heard.
    rig.player.jumpTo(19500ms);
    // The song ends within this second and the next one opens in the ordinary way, at full volume.
    rig.pass(1s, 20ms);
    EXPECT_EQ(rig.calls(QStringLiteral("createIndependent")), 0) << "never with under 0.8 s left";
    EXPECT_EQ(rig.controller.index(), 1);
    EXPECT_EQ(rig.player.state().volume, 100);
}

TEST_F(MusicSoundCrossfade, ATailThatDoesNotOpenLeavesTheSongToEnd) {
    const QList<PlayItem> items = queueOf("AB", 20s);
    rig.controller.start(items, 0);
    rig.pass(1s);
    // Replaced only once the song is playing, so the shared player's open succeeded and just the
    // tail's open of the same id fails.
    rig.player.addMedia(items.at(0).id(), FakeMedia{.fails = true});
    // Now at 17.5 s, a second and a half past the point where the crossfade is tried.
    rig.pass(16500ms, 20ms);
    // One attempt only; the failure does not lead to another try at each later report.
    EXPECT_EQ(rig.calls(QStringLiteral("createIndependent")), 1);
    EXPECT_EQ(rig.controller.crossfadeTail(), nullptr);
    EXPECT_EQ(rig.controller.index(), 0);
    // The song that is still playing must not be left at a lowered volume by the failed crossfade.
    EXPECT_EQ(rig.player.state().volume, 100);
    rig.pass(3s, 20ms);
    EXPECT_EQ(rig.controller.index(), 1) << "the completion moved on";
}

// What the user does while the tail is still sounding.
struct DropCase {
    const char* name;
    void (*act)(ControllerRig&);
};

class MusicSoundDroppedTail : public MusicSoundCrossfade,
                              public ::testing::WithParamInterface<DropCase> {};

TEST_P(MusicSoundDroppedTail, SilencesTheTailAtOnce) {
    const QList<PlayItem> items = queueOf("ABC", 20s);
    rig.controller.start(items, 0);
    // Once the index has changed, the shared player has B and the tail is finishing A.
    ASSERT_TRUE(rig.passUntil([&] { return rig.controller.index() == 1; }));
    rig.pass(500ms, 20ms);
    ASSERT_NE(tail(), nullptr);
    QPointer<FakeMediaPlayer> made(tail());
    // Still loud before the action, so the silence afterwards is not just the end of its own fade.
    ASSERT_GT(made->state().volume, 50);
    GetParam().act(rig);
    rig.settle();
    // Either outcome is silence; the object itself may live a little longer and is checked after
    // the next 300 ms.
    EXPECT_TRUE(!made || made->state().volume == 0);
    rig.pass(300ms, 20ms);
    EXPECT_FALSE(made) << "and disposes of it";
}

// The current song is already B, so removing it must also silence A, which only the tail still
// plays.
const DropCase kDrops[] = {
    {"AStartOfOtherSongs", [](ControllerRig& r) { r.controller.start(songs("XY", 20), 0); }},
    {"RemovingTheCurrentSong",
     [](ControllerRig& r) { r.controller.removeSongs({r.controller.currentItem().id()}); }},
    {"ASkip", [](ControllerRig& r) { r.controller.skipNext(); }},
    {"APause", [](ControllerRig& r) { r.controller.playOrPause(); }},
    {"AStop", [](ControllerRig& r) { r.controller.stop(); }},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicSoundDroppedTail, ::testing::ValuesIn(kDrops),
                         testing_support::CaseName{});

// The song before ends while the next one still opens (libmpv plays it on meanwhile).
struct LateEndCase {
    // Each case moves the queue on by a different route, and after both the old song's end arrives
    // late.
    const char* name;
    // With songs shorter than three crossfades there is neither a crossfade nor a preload.
    int crossfade;
    milliseconds length;
    // Moves the queue on near the end of the first song.
    void (*moveOn)(ControllerRig&);
};

class MusicSoundLateEnd : public MusicSound, public ::testing::WithParamInterface<LateEndCase> {};

TEST_P(MusicSoundLateEnd, MovesTheQueueOnExactlyOnce) {
    PlayerPrefs::crossfade = GetParam().crossfade;
    rig.controller.start(queueOf("ABC", GetParam().length), 0);
    // Five seconds from the end is before the 4 s crossfade begins, so the player can still be
    // prepared for it.
    ASSERT_TRUE(
        rig.passUntil([&] { return rig.player.state().position >= GetParam().length - 5s; }));
    rig.player.keepPlayingWhileOpening(true);
    // Set only now because the first song has to open normally. From here the next open waits, and
    // the old song plays on to its end meanwhile.
    rig.player.holdOpens(true);
    GetParam().moveOn(rig);
    ASSERT_TRUE(rig.passUntil([&] { return rig.player.hasPendingOpen(); }, 5s));
    // The queue has moved already although B is not open yet.
    ASSERT_EQ(rig.controller.index(), 1);
    ASSERT_TRUE(rig.passUntil([&] { return rig.player.state().completed; }, 6s))
        << "the first song ended while the next one opened";
    // The late end belongs to A. Taken for the end of B, it would move the queue to C.
    EXPECT_EQ(rig.controller.index(), 1);
    ASSERT_TRUE(rig.player.completeOpen());
    rig.player.holdOpens(false);
    rig.pass(2s, 20ms);
    EXPECT_EQ(rig.controller.index(), 1);
    EXPECT_EQ(rig.calls(QStringLiteral("open")), 2);
    // B is counted once and C not at all, so neither a repeated start nor a skipped song goes
    // unnoticed.
    EXPECT_EQ(rig.played(), (QStringList{QStringLiteral("/m/A.mp3"), QStringLiteral("/m/B.mp3")}));
    EXPECT_TRUE(rig.controller.playing());
}

// The 20 s song is long enough for a crossfade, which moves the queue. The 10 s one is under three
// crossfades, so a skip does it with at most 50 ms left.
const LateEndCase kLateEnds[] = {
    {"AfterACrossfade", 4, 20s,
     [](ControllerRig& r) {
         ASSERT_TRUE(r.passUntil([&] { return r.controller.index() == 1; }, 3s));
     }},
    {"AfterANextInTheLastInstant", 4, 10s,
     [](ControllerRig& r) {
         ASSERT_TRUE(r.passUntil([&] { return r.player.state().position >= 9950ms; }, 6s));
         r.controller.skipNext();
     }},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicSoundLateEnd, ::testing::ValuesIn(kLateEnds),
                         testing_support::CaseName{});

// ---- clock, seeking, rate ----

TEST_F(MusicSound, TheClockRunsAtMost400MillisecondsAheadOfTheLastReport) {
    rig.controller.start(queueOf("A", 60s), 0);
    rig.pass(2s);
    const milliseconds last = rig.controller.position();
    // Lets no time go by, so the clock must agree with the last report exactly.
    rig.pass(0ms);
    EXPECT_EQ(rig.controller.positionNow(), last);
    // The player stops reporting while it still plays (a stall).
    testing_support::runTask(rig.player.setRate(0));
    rig.pass(100ms);
    EXPECT_EQ(rig.controller.positionNow(), last + 100ms);
    rig.pass(2s);
    // 2.1 s have passed since the last report, but the clock stops 400 ms ahead of it, so a stall
    // does not let it run away.
    EXPECT_EQ(rig.controller.positionNow(), last + 400ms);
    rig.controller.playOrPause();
    rig.pass(400ms);
    // Without the run-ahead the clock returns to the last reported position.
    EXPECT_EQ(rig.controller.positionNow(), last) << "paused, the clock stands";
}

TEST_F(MusicSound, SeekByStaysWithinTheSong) {
    // Not playing, so the position changes only through the seeks.
    rig.controller.start(queueOf("A", 10s), 0, MusicStartOptions{.play = false});
    rig.pass(50ms);
    // From the start this would be 20 s, and it is held at the 10 s end; the seek back by 30 s is
    // held at zero.
    rig.controller.seekBy(20s);
    rig.pass(50ms);
    EXPECT_EQ(rig.player.state().position, 10s);
    rig.controller.seekBy(-30s);
    rig.pass(50ms);
    EXPECT_EQ(rig.player.state().position, 0ms);
    rig.controller.seekToFraction(0.25);
    rig.pass(50ms);
    EXPECT_EQ(rig.player.state().position, 2500ms);
    EXPECT_EQ(rig.controller.position(), 2500ms);
}

TEST_F(MusicSound, SeekByWithoutADurationDoesNothing) {
    // The open is held back, so the song has no known duration and there is no end to keep a seek
    // within.
    rig.player.holdOpens(true);
    rig.controller.start(queueOf("A", 10s), 0);
    rig.pass(50ms);
    rig.controller.seekBy(5s);
    rig.pass(50ms);
    EXPECT_EQ(rig.calls(QStringLiteral("seek")), 0);
    // Lets the waiting open finish before the rig is taken down.
    rig.player.completeOpen();
}

TEST_F(MusicSound, TheRateIsSetAndTakingThePlayerPutsItBackToOne) {
    rig.controller.start(queueOf("A", 10s), 0);
    rig.controller.setRate(1.5);
    rig.pass(50ms);
    EXPECT_EQ(rig.player.state().rate, 1.5);
    // The start that follows must not inherit 1.5. The player and the controller's own value are
    // both checked, since they could come apart.
    rig.controller.stop(true);
    rig.controller.start(queueOf("B", 10s), 0);
    rig.pass(50ms);
    EXPECT_EQ(rig.player.state().rate, 1.0);
    EXPECT_EQ(rig.controller.rate(), 1.0);
}

// ---- the equaliser ----

QString filterOf(ControllerRig& rig) {
    // Searched from the newest command backwards, because the filter set last is the one in force.
    for (auto it = rig.player.mpvCommands().crbegin(); it != rig.player.mpvCommands().crend();
         ++it) {
        // The size is checked first, so shorter commands are not read past their end.
        if (it->size() == 3 && it->at(0) == u"af" && it->at(1) == u"set") {
            return it->at(2);
        }
    }
    // Empty when no filter has been set.
    return {};
}

TEST_F(MusicSound, EachLoadPutsTheSavedPresetInForceWithoutStoringItAgain) {
    // Saved before the start, so only the load can have applied it.
    PlayerPrefs::eq = QStringLiteral("bass");
    rig.controller.start(queueOf("A", 10s), 0);
    rig.pass(50ms);
    EXPECT_EQ(filterOf(rig), eq_preset::filter(EqPreset::bass));
    EXPECT_EQ(rig.controller.eqPreset(), EqPreset::bass);
    EXPECT_FALSE(rig.controller.eqFailed());
}

TEST_F(MusicSound, CustomGainsAreRememberedWithTheirBands) {
    rig.controller.start(queueOf("A", 10s), 0);
    rig.pass(50ms);
    // One gain for each of the five bands.
    testing_support::runTask(rig.controller.setCustomEq({6, 0, 0, -3, 2}));
    EXPECT_EQ(filterOf(rig), MusicController::customEqFilter({6, 0, 0, -3, 2}));
    EXPECT_TRUE(rig.controller.customEq());
    // The choice and its gains are stored separately; the name alone could not bring the bands
    // back.
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("custom"));
    EXPECT_EQ(PlayerPrefs::eqBands, (std::array<double, 5>{6, 0, 0, -3, 2}));
}

TEST_F(MusicSound, ARefusedFilterSetsEqFailedAndLeavesTheChoiceAndTheFilterInForce) {
    rig.controller.start(queueOf("A", 10s), 0);
    rig.pass(50ms);
    // A preset that works comes first, so there is a choice and a filter for the refusal to leave
    // alone.
    testing_support::runTask(rig.controller.setEq(EqPreset::treble));
    const int commands = static_cast<int>(rig.player.mpvCommands().size());
    // libavfilter builds no equaliser band of 1000 dB.
    testing_support::runTask(rig.controller.setCustomEq({1000, 0, 0, 0, 0}));
    EXPECT_TRUE(rig.controller.eqFailed());
    EXPECT_EQ(rig.player.mpvCommands().size(), commands) << "nothing reached the player";
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("treble"));
    EXPECT_EQ(rig.controller.eqPreset(), EqPreset::treble);
    EXPECT_FALSE(rig.controller.customEq());

    // The second kind of failure: the filter is fine, but there is no mpv to take it.
    rig.player.setMpvPresent(false);
    testing_support::runTask(rig.controller.setEq(EqPreset::vocal));
    EXPECT_TRUE(rig.controller.eqFailed());
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("treble"));
    rig.player.setMpvPresent(true);
    // A choice that succeeds clears the failure, and the normal preset leaves the player without a
    // filter.
    testing_support::runTask(rig.controller.setEq(EqPreset::normal));
    EXPECT_FALSE(rig.controller.eqFailed());
    EXPECT_EQ(rig.player.mpvProperties().value(QStringLiteral("af")), QString());
}

} // namespace
} // namespace music_test

namespace music_test {
namespace {

TEST_F(MusicSound, OpeningElsewherePausesAndReportsARefusal) {
    const PlayItem stream = streamItem(QStringLiteral("elsewhere"));
    rig.player.addMedia(stream.uri()->toString(), audio(60s));
    QList<QUrl> opened;
    bool accept = false;
    // Stands in for the system's opener: it notes the address and answers as the current round
    // wants.
    UrlLauncher::setOpenerForTesting([&](const QUrl& url) {
        opened.append(url);
        return accept;
    });
    rig.controller.start({stream}, 0);
    rig.pass(100ms);
    ASSERT_TRUE(rig.controller.playing());
    // The refusal comes first; the second round begins with the song already paused and must leave
    // it so.
    for (const bool answer : {false, true}) {
        accept = answer;
        rig.messages.clear();
        bool done = false;
        // The controller and the flag are passed as arguments and not captured: the lambda object
        // is gone after this statement, while arguments are kept in the coroutine's frame.
        async::detach(
            [](MusicController& c, bool& finished) -> QCoro::Task<void> {
                co_await c.openExternally();
                finished = true;
            }(rig.controller, done),
            QStringLiteral("open elsewhere"));
        ASSERT_TRUE(rig.passUntil([&] { return done; }, 5s));
        EXPECT_FALSE(rig.player.state().playing);
        EXPECT_EQ(rig.messages,
                  answer ? QStringList() : QStringList{QStringLiteral("Couldn't open the video")});
    }
    // The stream's own address was handed over in both rounds, also after the refusal.
    EXPECT_EQ(opened, (QList<QUrl>{*stream.uri(), *stream.uri()}));
    // The opener refers to locals of this test, so it has to be removed before they go.
    UrlLauncher::setOpenerForTesting({});
}

TEST_F(MusicSound, ARefusedCastPlayOrPauseFlipsBack) {
    rig.controller.start(queueOf("A", 60s), 0, MusicStartOptions{.play = false});
    rig.pass(100ms);
    auto cast = std::make_shared<RecordingCast>();
    rig.controller.setCastSession(cast, true);
    cast->refuse = true;
    QList<bool> shown;
    // Declared after the list, so it is destroyed first and takes the connection with it before
    // the list goes.
    QObject scope;
    QObject::connect(&rig.controller, &MusicController::changed, &scope,
                     [&] { shown.append(rig.controller.castPlaying()); });
    testing_support::runTask(rig.controller.toggleCastPlayback());
    // The new state is shown before the cast has answered, and the refusal puts the old one back.
    EXPECT_EQ(shown, (QList<bool>{false, true})) << "flipped, then back";
    cast->refuse = false;
    testing_support::runTask(rig.controller.toggleCastPlayback());
    EXPECT_FALSE(rig.controller.castPlaying());
    // The refused pause left the cast playing, so the second toggle asks for a pause again and not
    // for play.
    EXPECT_EQ(cast->calls, (QStringList{QStringLiteral("pause"), QStringLiteral("pause")}));
}

} // namespace
} // namespace music_test
