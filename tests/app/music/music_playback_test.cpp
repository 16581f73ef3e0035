// The music controller's queue and playback on a fake shared player and a fake clock: starting,
// completion under each repeat mode, skipping, superseded loads, failures, the saved session and
// its restore, long songs and the gapless change.
#include "app/music/music_resume_store.h"
#include "app/music/music_session_store.h"
#include "app/music/timer_wait.h"

#include "controller_rig.h"
#include "music_items.h"
#include "qt_print.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing_support::FakeMedia;

namespace music_test {
namespace {

// Zero width and height stand for a file without a picture, so the fake player treats these
// entries as sound alone.
FakeMedia audio(milliseconds duration) {
    return FakeMedia{.duration = duration, .width = 0, .height = 0};
}

// Base of the playback tests. Each test builds its queue with queueOf, which also makes the songs
// known to the fake player, drives rig.controller, and moves time with rig.pass. Loads finish
// while time passes, so a check placed before the first pass sees the state the call itself left,
// and a check after it sees the outcome.
class MusicPlayback : public ::testing::Test {
protected:
    // Songs named by letters, each `length` long on the fake player.
    QList<PlayItem> queueOf(const char* letters, milliseconds length = 6s) {
        // The item takes whole seconds, so 6s becomes 6000 / 1000 = 6. A length with a fraction
        // would be cut here while the player kept it exact, so lengths are best given in full
        // seconds.
        QList<PlayItem> items = songs(letters, length.count() / 1000);
        for (const PlayItem& item : items) {
            // The player looks media up by the same id the item carries, so an item left out here
            // would have no length or media behind it when opened.
            rig.player.addMedia(item.id(), audio(length));
        }
        return items;
    }
    // Turns a path back into its letter: "/m/B.mp3" gives "B.mp3" after the last slash, then "B"
    // before the first dot.
    QString nameOf(const QString& location) const {
        return location.section(u'/', -1).section(u'.', 0, 0);
    }
    // Joins the letters in playing order and keeps repeats, so going back to a song shows as
    // "B,A,B,A" while a restart of the same song adds nothing.
    QString playedNames() const {
        QStringList names;
        for (const QString& location : rig.played()) {
            names.append(nameOf(location));
        }
        return names.join(u',');
    }

    ControllerRig rig;
};

TEST_F(MusicPlayback, StartTakesThePlayerOpensTheChosenSongAndSavesTheSession) {
    // The tags are put in place before start, since the load reads them to fill in the title and
    // artist shown to the desktop.
    rig.infos.insert(QStringLiteral("/m/B.mp3"), AudioInfo{});
    rig.infos[QStringLiteral("/m/B.mp3")].title = QStringLiteral("Bee");
    rig.infos[QStringLiteral("/m/B.mp3")].artist = QStringLiteral("Band");
    const QList<PlayItem> items = queueOf("ABC");
    rig.controller.start(items, 1);
    // Checked before any time passes: start marks the controller active and loading at once, and
    // the open itself follows later.
    EXPECT_TRUE(rig.controller.active());
    EXPECT_TRUE(rig.controller.loading());
    rig.pass(100ms);

    EXPECT_FALSE(rig.controller.loading());
    EXPECT_TRUE(rig.controller.playing());
    EXPECT_EQ(rig.controller.currentFile(), QStringLiteral("/m/B.mp3"));
    EXPECT_EQ(playedNames(), QStringLiteral("B"));
    // The owner is read from the slot itself, so this confirms that the handler agrees about who
    // holds it. It needs a filled slot, because onStop is dereferenced.
    EXPECT_TRUE(rig.handler.holdsStop(rig.handler.onStop()->owner));
    // With prefetch-playlist mpv opens the next playlist entry ahead of time, which the gapless
    // change builds on. A volume-max of 200 leaves room for a boost above 100.
    EXPECT_EQ(rig.player.mpvProperties().value(QStringLiteral("prefetch-playlist")),
              QStringLiteral("yes"));
    EXPECT_EQ(rig.player.mpvProperties().value(QStringLiteral("volume-max")),
              QStringLiteral("200"));
    ASSERT_TRUE(rig.handler.currentMedia());
    EXPECT_EQ(rig.handler.currentMedia()->title, QStringLiteral("Bee"));
    EXPECT_EQ(rig.handler.currentMedia()->artist, QStringLiteral("Band"));
    const std::optional<MusicSession> session = MusicSessionStore::load();
    ASSERT_TRUE(session);
    // The whole queue is saved with the index of the chosen song, so the songs before it survive a
    // restore too.
    EXPECT_EQ(session->ids, (QStringList{items.at(0).id(), items.at(1).id(), items.at(2).id()}));
    EXPECT_EQ(session->index, 1);
    EXPECT_EQ(rig.playCount(QStringLiteral("/m/B.mp3")), 1);
    EXPECT_TRUE(rig.messages.isEmpty());
}

TEST_F(MusicPlayback, TheDesktopsMediaControlsSkipAndStopThroughTheStopSlot) {
    rig.controller.start(queueOf("ABC"), 0);
    rig.pass(100ms);
    ASSERT_TRUE(rig.handler.onStop());
    // The slot is copied because the stop routine clears the handler's own. The copied callbacks
    // stay valid to call whatever happens to the original.
    const PlaybackAudioHandler::StopSlot slot = *rig.handler.onStop();
    ASSERT_TRUE(slot.next && slot.previous);
    slot.next();
    rig.pass(100ms);
    EXPECT_EQ(rig.controller.currentFile(), QStringLiteral("/m/B.mp3"));
    // Only 100 ms of B have played, so previous goes back to A; later than three seconds into B it
    // would restart B instead.
    slot.previous();
    rig.pass(100ms);
    EXPECT_EQ(rig.controller.currentFile(), QStringLiteral("/m/A.mp3"));
    slot.routine();
    rig.pass(100ms);
    EXPECT_FALSE(rig.controller.active());
    EXPECT_FALSE(rig.handler.onStop());
}

// Index 5 of A to H is F. Shuffling moves it to the front, so the index becomes 0 and F is what
// plays.
TEST_F(MusicPlayback, ShuffleKeepsExactlyTheItemsAndPlaysTheChosenOneFirst) {
    rig.controller.start(queueOf("ABCDEFGH"), 5, MusicStartOptions{.shuffle = true});
    rig.pass(50ms);
    EXPECT_EQ(rig.controller.index(), 0);
    EXPECT_EQ(playedNames(), QStringLiteral("F"));
    // Sorting takes the random order out of the comparison; a lost or doubled song would still
    // change the joined text.
    QStringList names = namesOf(rig.controller.queue()).split(u',');
    names.sort();
    EXPECT_EQ(names.join(u','), QStringLiteral("A,B,C,D,E,F,G,H"));
    EXPECT_TRUE(rig.controller.shuffle());
}

// ---- the end of a song under each repeat mode ----

struct EndCase {
    // Becomes the name of the generated test, so it must be unique within the table and hold
    // nothing but letters, digits and underscores.
    const char* name;
    const char* queue;
    int index;
    PlayRepeat repeat;
    const char* played; // the entries played by 10 s past the start
    int current;        // the index then
    bool playing;
};

// MusicPlayback already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class MusicPlaybackEnd : public MusicPlayback, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MusicPlaybackEnd, TheQueueMovesOnOrStaysAsRepeatSays) {
    const EndCase& c = GetParam();
    // Set before start, so the first song already plays under the mode of the case.
    PlayerPrefs::repeat = c.repeat;
    // Crossfade and gapless preload stay out of this table.
    PlayerPrefs::crossfade = 0;
    rig.controller.start(queueOf(c.queue, 2s), c.index);
    // 2.5 s lies past the end of a 2 s song and well before a second one would end at 4 s, so
    // exactly one ending is seen. The first song is also over before the three seconds after which
    // a next song is appended.
    rig.pass(2500ms, 10ms);
    EXPECT_EQ(playedNames(), QString::fromLatin1(c.played));
    EXPECT_EQ(rig.controller.index(), c.current);
    EXPECT_EQ(rig.controller.playing(), c.playing);
}

// With A and B, starting at 1 under repeat all gives "B,A" and index 0. A single song under repeat
// all starts again without a second entry in the played names, and still counts as playing.
const EndCase kEnds[] = {
    {"RepeatOffOpensTheNextSong", "AB", 0, PlayRepeat::off, "A,B", 1, true},
    {"RepeatOffStaysAtTheEndOfTheLastSong", "AB", 1, PlayRepeat::off, "B", 1, false},
    {"RepeatAllWrapsToTheFirstSong", "AB", 1, PlayRepeat::all, "B,A", 0, true},
    {"RepeatAllOfOneSongRestartsIt", "A", 0, PlayRepeat::all, "A", 0, true},
    {"RepeatOneLoopsTheSong", "AB", 0, PlayRepeat::one, "A", 0, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicPlaybackEnd, ::testing::ValuesIn(kEnds),
                         testing_support::CaseName{});

TEST_F(MusicPlayback, RepeatOneLetsThePlayerLoopAndRepeatAllIsTheControllersOwnWrap) {
    PlayerPrefs::repeat = PlayRepeat::one;
    rig.controller.start(queueOf("AB", 2s), 0);
    rig.pass(50ms);
    // Repeat one is handed to the player as a file loop, so the song never reaches an end that the
    // controller would have to handle.
    EXPECT_EQ(rig.player.state().loop, LoopMode::File);
    // Cycling from one leads to all and writes the preference as well. The player's loop has to be
    // lifted, or the song would go on looping and the controller's wrap would never get its turn.
    rig.controller.cycleRepeat();
    rig.pass(50ms);
    EXPECT_EQ(rig.controller.repeat(), PlayRepeat::all);
    EXPECT_EQ(PlayerPrefs::repeat, PlayRepeat::all);
    EXPECT_EQ(rig.player.state().loop, LoopMode::None);
}

// The queue starts at B. At 2 s, previous opens A. At 3.5 s into B again, it only goes back to B's
// start. On A at 0.5 s there is nothing before it, so A restarts. The two restarts leave no trace
// in the played names.
TEST_F(MusicPlayback, SkipPreviousGoesBackOnlyWithinTheFirstThreeSeconds) {
    rig.controller.start(queueOf("ABC", 10s), 1);
    rig.pass(2s, 20ms);
    rig.controller.skipPrevious();
    rig.pass(50ms);
    EXPECT_EQ(rig.controller.index(), 0);

    rig.controller.jumpTo(1);
    rig.pass(3500ms, 20ms);
    rig.controller.skipPrevious();
    rig.pass(50ms);
    EXPECT_EQ(rig.controller.index(), 1) << "3 s into a song it restarts";
    EXPECT_LT(rig.player.state().position, 1s);

    rig.controller.jumpTo(0);
    rig.pass(500ms, 20ms);
    rig.controller.skipPrevious();
    rig.pass(50ms);
    EXPECT_EQ(rig.controller.index(), 0) << "the first song always restarts";
    EXPECT_EQ(playedNames(), QStringLiteral("B,A,B,A"));
}

// ---- superseded loads ----

// A song whose file takes a while to find, as a file check on a worker does.
class SlowSong final : public MediaAsset {
public:
    // Static because songItem<SlowSong> is given just an id and a length. It must point at the
    // rig's timers before a load asks for the file, since file() dereferences it.
    static inline ScreenTimers* timers = nullptr;
    QCoro::Task<std::optional<QString>> file() const override {
        // Longer than the 10 ms between two skips in the test below, so each lookup is still
        // waiting when the next skip supersedes it.
        co_await waitFor(*timers, 30ms);
        co_return id;
    }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return id; }
};

TEST_F(MusicPlayback, TwentySkipsInTwoHundredMillisecondsOpenOneSongWithNoStaleMessage) {
    SlowSong::timers = &rig.timers;
    QList<PlayItem> items;
    // Twenty skips from index 0 end at index 20, so 25 songs keep the end of the queue out of
    // play.
    for (int i = 0; i < 25; ++i) {
        // Long songs left at 10:00, so every load would announce where it picks up.
        const QString id = QStringLiteral("/m/long%1.mp3").arg(i);
        items.append(songItem<SlowSong>(id, 25 * 60));
        rig.player.addMedia(id, audio(25min));
        MusicResumeStore::note(id, 10min, 25min);
    }
    // Holding opens keeps an open pending until completeOpen, so a superseded load that did reach
    // the player would be visible in the call count.
    rig.player.holdOpens(true);
    rig.controller.start(items, 0);
    rig.pass(10ms);
    for (int i = 0; i < 20; ++i) {
        rig.controller.skipNext();
        rig.pass(10ms);
    }
    // The last lookup needs 30 ms after the final skip. This wait lets it finish and leaves song
    // 20's open pending in the player.
    rig.pass(100ms);
    rig.player.holdOpens(false);
    // Finishes the pending open. A false result would mean that no load had reached the player,
    // and the checks below would say nothing.
    ASSERT_TRUE(rig.player.completeOpen());
    rig.pass(100ms);

    EXPECT_EQ(rig.controller.index(), 20);
    EXPECT_EQ(rig.calls(QStringLiteral("open")), 1) << "superseded loads never open";
    EXPECT_FALSE(rig.controller.loading());
    EXPECT_TRUE(rig.controller.playing());
    // Comparing the whole list catches a second message as well as a wrong one: each superseded
    // song also had a saved position to announce.
    EXPECT_EQ(rig.messages, QStringList{QStringLiteral("Picking up from 10:00")});
    EXPECT_GE(rig.player.state().position, 10min);
    // The upper bound allows for the 100 ms played since the open; the song has to start at 10:00
    // and not somewhere beyond it.
    EXPECT_LT(rig.player.state().position, 10min + 1s);
    int counted = 0;
    // The sum shows that none of the skipped songs was counted as played; the check after it ties
    // the single count to song 20.
    for (const PlayItem& item : items) {
        counted += rig.playCount(item.id());
    }
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(rig.playCount(items.at(20).id()), 1);
}

TEST_F(MusicPlayback, StopDuringALoadLeavesNothingBehind) {
    rig.player.holdOpens(true);
    rig.controller.start(queueOf("AB"), 0);
    rig.pass(20ms);
    // The stop has to arrive while the open is still pending, otherwise this would test an
    // ordinary stop.
    ASSERT_TRUE(rig.player.hasPendingOpen());
    rig.controller.stop();
    rig.pass(100ms);
    EXPECT_FALSE(rig.player.hasPendingOpen()) << "the release stopped the player";
    EXPECT_FALSE(rig.controller.active());
    EXPECT_FALSE(rig.controller.loading());
    EXPECT_TRUE(rig.messages.isEmpty());
    EXPECT_FALSE(MusicSessionStore::load());
    // A play is not counted for a song whose open never finished, even though it was the chosen
    // one.
    EXPECT_EQ(rig.playCount(QStringLiteral("/m/A.mp3")), 0);
    EXPECT_FALSE(rig.handler.onStop());
    EXPECT_TRUE(rig.handler.released());
}

TEST_F(MusicPlayback, AHandOverKeepsTheSessionAndThePlayerAndAPlainStopForgetsThem) {
    rig.controller.start(queueOf("AB"), 1);
    rig.pass(50ms);
    // A handover ends the music but leaves the saved session alone and sends the player no stop,
    // so whoever takes over finds it as it is.
    rig.controller.stop(/*handOver=*/true);
    rig.pass(50ms);
    EXPECT_FALSE(rig.controller.active());
    EXPECT_TRUE(MusicSessionStore::load());
    EXPECT_FALSE(rig.handler.released());
    EXPECT_EQ(rig.calls(QStringLiteral("stop")), 0);

    // A fresh start works after a handover although the handler was never released. The plain stop
    // that follows then gives up both the session and the player.
    rig.controller.start(queueOf("C"), 0);
    rig.pass(50ms);
    rig.controller.stop();
    rig.pass(50ms);
    EXPECT_FALSE(MusicSessionStore::load());
    EXPECT_TRUE(rig.handler.released());
    EXPECT_EQ(rig.player.state().volume, 100);
    // Start had set this to "yes"; a released player must not keep the music's own settings.
    EXPECT_EQ(rig.player.mpvProperties().value(QStringLiteral("prefetch-playlist")),
              QStringLiteral("no"));
}

struct StopCase {
    const char* name;
    bool handOver;
};

class MusicPlaybackStop : public MusicPlayback, public ::testing::WithParamInterface<StopCase> {};

TEST_P(MusicPlaybackStop, ClearsTheLyricsAndTheSpectrum) {
    // Handed to the controller by the rig. Were the bytes rejected there would be no spectrum, so
    // the assertion stops the test before it could pass on nothing.
    rig.spectrum = AudioSpectrum::parse(QByteArray::fromHex("000003e8020a14"));
    ASSERT_TRUE(rig.spectrum);
    rig.setTags({{QStringLiteral("lyrics-eng"), QStringLiteral("First line")}});
    rig.controller.start(queueOf("A"), 0);
    // Lyrics and spectrum arrive separately from the open, so time passes until both are there,
    // for at most 2 s. Without them the clearing could not be seen.
    ASSERT_TRUE(rig.passUntil(
        [&] {
            return !rig.controller.loading() && !rig.controller.lyricsLoading() &&
                   rig.controller.spectrum();
        },
        2s));
    ASSERT_TRUE(rig.controller.lyrics());
    rig.controller.stop(GetParam().handOver);
    // Checked before time passes, as the stop itself has to clear both. The second pair of checks,
    // 100 ms later, catches a late result that would put them back.
    EXPECT_FALSE(rig.controller.lyrics());
    EXPECT_FALSE(rig.controller.spectrum());
    rig.pass(100ms);
    EXPECT_FALSE(rig.controller.lyrics());
    EXPECT_FALSE(rig.controller.spectrum());
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicPlaybackStop,
                         ::testing::Values(StopCase{"TheUsersStop", false},
                                           StopCase{"AHandOver", true}),
                         testing_support::CaseName{});

TEST_F(MusicPlayback, StopWithoutMusicChangesNothing) {
    int changes = 0;
    // The connection is bound to this object. It is declared after the counter and so destroyed
    // first, which means the lambda can never touch a counter that is gone.
    QObject scope;
    QObject::connect(&rig.controller, &MusicController::changed, &scope, [&] { ++changes; });
    // Both kinds of stop are tried, since each takes its own path; neither may signal a change or
    // reach the player while no music is active.
    rig.controller.stop(true);
    rig.controller.stop(false);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(rig.player.calls().size(), 0);
}

// ---- failures ----

TEST_F(MusicPlayback, ASongThatDoesNotOpenKeepsTheQueueAndSkippingStillWorks) {
    const QList<PlayItem> items = queueOf("ABC");
    // Replaces the good entry queueOf registered for B under the same id, so B is found but its
    // open fails.
    rig.player.addMedia(items.at(1).id(), FakeMedia{.fails = true});
    rig.controller.start(items, 1);
    rig.pass(50ms);
    EXPECT_EQ(rig.messages, QStringList{QStringLiteral("Couldn't open the video")});
    EXPECT_FALSE(rig.controller.loading());
    EXPECT_FALSE(rig.controller.lyricsLoading());
    // Unlike a missing file, a song that fails to open stays in the queue and stays current, so
    // the user can skip on from it.
    EXPECT_EQ(rig.controller.queue().size(), 3);
    EXPECT_EQ(rig.controller.index(), 1);
    rig.controller.skipNext();
    rig.pass(50ms);
    EXPECT_EQ(rig.controller.index(), 2);
    EXPECT_EQ(rig.controller.currentFile(), items.at(2).id());
}

struct MissingCase {
    const char* name;
    bool play;
    int missing;            // index of the gone song in A ? C (1) or A C ? (2)
    const char* queueAfter; // names left
    int current;
    bool playing;
};

class MusicPlaybackMissing : public MusicPlayback,
                             public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MusicPlaybackMissing, AGoneFileDropsOnlyThatSongAndTheNextOpensInTheSamePlayState) {
    const MissingCase& c = GetParam();
    QList<PlayItem> items = queueOf("AC");
    // The gone song goes in at the index the music starts from, so it is the first one loaded.
    items.insert(c.missing, goneSong(QStringLiteral("/m/Gone.mp3")));
    rig.controller.start(items, c.missing, MusicStartOptions{.play = c.play});
    rig.pass(100ms);
    EXPECT_EQ(rig.messages, QStringList{QStringLiteral("File not found")});
    EXPECT_EQ(namesOf(rig.controller.queue()), QString::fromLatin1(c.queueAfter));
    EXPECT_EQ(rig.controller.index(), c.current);
    EXPECT_EQ(rig.controller.playing(), c.playing);
    EXPECT_TRUE(rig.controller.active());
    const std::optional<MusicSession> session = MusicSessionStore::load();
    ASSERT_TRUE(session) << "the rest of the session stays";
    // Two ids remain, so the gone song was taken out of the saved session as well as out of the
    // queue.
    EXPECT_EQ(session->ids.size(), 2);
    EXPECT_EQ(session->index, c.current);
}

// Dropping index 1 from A, Gone, C leaves the index at 1, which is now C, opened playing or paused
// as asked. Dropping index 2 from A, C, Gone leaves no next song, so the index falls back to 1 and
// C waits paused even though play was requested.
const MissingCase kMissing[] = {
    {"MidQueueWhilePlaying", true, 1, "A,C", 1, true},
    {"MidQueueWhilePaused", false, 1, "A,C", 1, false},
    {"AtTheEndTheNewLastSongWaitsPaused", true, 2, "A,C", 1, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicPlaybackMissing, ::testing::ValuesIn(kMissing),
                         testing_support::CaseName{});

// Dropping the gone song empties the queue, and an empty queue ends the music just as a plain stop
// does.
TEST_F(MusicPlayback, WhenTheOnlySongIsGoneMusicStopsAndForgetsTheSession) {
    rig.controller.start({goneSong(QStringLiteral("/m/Gone.mp3"))}, 0);
    rig.pass(100ms);
    EXPECT_EQ(rig.messages, QStringList{QStringLiteral("File not found")});
    EXPECT_FALSE(rig.controller.active());
    EXPECT_FALSE(MusicSessionStore::load());
}

// ---- queue edits ----

TEST_F(MusicPlayback, EnqueueingWhileNothingPlaysStartsTheSongs) {
    rig.controller.playNext(queueOf("XY"));
    rig.pass(50ms);
    EXPECT_TRUE(rig.controller.active());
    EXPECT_EQ(playedNames(), QStringLiteral("X"));
    // The queue and the saved session are checked without passing time, so the addition has to be
    // stored within the call.
    rig.controller.addToQueue(queueOf("Z"));
    EXPECT_EQ(namesOf(rig.controller.queue()), QStringLiteral("X,Y,Z"));
    EXPECT_EQ(MusicSessionStore::load()->ids.size(), 3);
}

TEST_F(MusicPlayback, RemovingTheCurrentSongPlaysTheNextInTheSamePlayState) {
    const QList<PlayItem> items = queueOf("ABC");
    rig.controller.start(items, 0, MusicStartOptions{.play = false});
    rig.pass(50ms);
    rig.controller.removeSongs({items.at(0).id()});
    rig.pass(50ms);
    EXPECT_EQ(namesOf(rig.controller.queue()), QStringLiteral("B,C"));
    // The played names list B although it was opened paused: they record what the player opened,
    // not what was heard.
    EXPECT_EQ(playedNames(), QStringLiteral("A,B"));
    EXPECT_FALSE(rig.controller.playing());

    // Removing B and C together empties the queue. The controller must stop rather than open C on
    // the way.
    rig.controller.removeSongs({items.at(1).id(), items.at(2).id()});
    rig.pass(50ms);
    EXPECT_FALSE(rig.controller.active());
    EXPECT_FALSE(MusicSessionStore::load());
}

// ---- the session ----

TEST_F(MusicPlayback, OnlyLibrarySongsAreSavedAndNothingWhileAStreamIsCurrent) {
    QList<PlayItem> items = queueOf("AB");
    items.insert(1, streamItem(QStringLiteral("radio")));
    rig.controller.start(items, 2);
    rig.pass(50ms);
    // The queue is A, radio, B. The stream is left out of the saved ids, so queue index 2 is saved
    // as index 1.
    EXPECT_EQ(MusicSessionStore::load()->ids, (QStringList{items.at(0).id(), items.at(2).id()}));
    EXPECT_EQ(MusicSessionStore::load()->index, 1);
    rig.controller.jumpTo(1);
    // Moves the current stream's neighbours around. While the stream is current no new state is
    // written, so the session still points at B.
    rig.controller.moveInQueue(0, 2);
    rig.pass(50ms);
    EXPECT_EQ(MusicSessionStore::load()->index, 1) << "unchanged while the stream plays";
}

TEST_F(MusicPlayback, ThePositionIsWrittenEveryFiveSecondsItMoves) {
    rig.controller.start(queueOf("A", 60s), 0);
    // Positions are written at 5, 10, 15 and 20 s, and the next would come at 25 s. After 23 s the
    // saved one is therefore 20 s.
    rig.pass(23s, 20ms);
    EXPECT_EQ(MusicSessionStore::load()->position, 20s);
}

TEST_F(MusicPlayback, RestoreOpensTheSavedSongPausedAtItsPosition) {
    const QList<PlayItem> items = queueOf("ABC");
    MusicSessionStore::saveQueue({items.at(0).id(), items.at(1).id(), items.at(2).id()}, 2);
    MusicSessionStore::savePosition(4500ms);
    QHash<QString, MediaAssetPtr> library;
    library.insert(items.at(0).id(), items.at(0).asset());
    // B is left out of the library, so restoring drops it and saved index 2 becomes index 1 for C.
    // The saved position still applies, as C itself was the current song.
    library.insert(items.at(2).id(), items.at(2).asset());
    testing_support::runTask(rig.controller.restore(library));
    rig.pass(50ms);
    EXPECT_EQ(namesOf(rig.controller.queue()), QStringLiteral("A,C"));
    EXPECT_EQ(rig.controller.index(), 1);
    EXPECT_FALSE(rig.controller.playing());
    EXPECT_EQ(rig.player.state().position, 4500ms);
    EXPECT_EQ(rig.playCount(items.at(2).id()), 0) << "a paused open is not a play";

    // Once music holds the player, a second restore changes nothing.
    testing_support::runTask(rig.controller.restore(library));
    // The count would be 2 had the second restore opened the song again.
    EXPECT_EQ(rig.calls(QStringLiteral("open")), 1);
}

TEST_F(MusicPlayback, RestoreOfAGoneCurrentSongStartsAtTheFirstRemainingOneAndWaitsForPlayback) {
    const QList<PlayItem> items = queueOf("AB");
    MusicSessionStore::saveQueue({items.at(0).id(), items.at(1).id()}, 1);
    MusicSessionStore::savePosition(4000ms);
    // The saved current song B is absent. The 4 s belonged to B, so they are not carried over and
    // A opens at zero.
    QHash<QString, MediaAssetPtr> library{{items.at(0).id(), items.at(0).asset()}};
    testing_support::runTask(rig.controller.restore(library));
    rig.pass(50ms);
    EXPECT_EQ(rig.controller.index(), 0);
    EXPECT_EQ(rig.player.state().position, 0ms);
}

TEST_F(MusicPlayback, RestoreDoesNothingWhileSomethingElsePlays) {
    const QList<PlayItem> items = queueOf("A");
    MusicSessionStore::saveQueue({items.at(0).id()}, 0);
    // Another owner's media is showing, and a restore must not take the player away from it.
    rig.handler.setCurrentMedia(QStringLiteral("video"), QStringLiteral("A video"));
    testing_support::runTask(rig.controller.restore({{items.at(0).id(), items.at(0).asset()}}));
    EXPECT_FALSE(rig.controller.active());
}

// ---- long songs ----

TEST_F(MusicPlayback, ALongSongPicksUpWhereItWasLeftAndAShorterOneStartsAtZero) {
    const PlayItem longSong = songItem(QStringLiteral("/m/long.mp3"), 25 * 60);
    const PlayItem shorter = songItem(QStringLiteral("/m/short.mp3"), 19 * 60);
    rig.player.addMedia(longSong.id(), audio(25min));
    rig.player.addMedia(shorter.id(), audio(19min));
    // Both songs get the same noted position, so the length alone decides: 25 minutes is enough to
    // be picked up again, 19 is not.
    MusicResumeStore::note(longSong.id(), 10min, 25min);
    MusicResumeStore::note(shorter.id(), 10min, 19min);

    rig.controller.start({shorter, longSong}, 0);
    rig.pass(50ms);
    EXPECT_LT(rig.player.state().position, 1s);
    EXPECT_TRUE(rig.messages.isEmpty());

    rig.controller.skipNext();
    rig.pass(50ms);
    EXPECT_EQ(rig.messages, QStringList{QStringLiteral("Picking up from 10:00")});
    rig.pass(6s, 50ms);
    // Playing from 10:00 for a little over 6 s has to leave a note of at least 10:05, so the last
    // write may lag by about a second here.
    EXPECT_GE(MusicResumeStore::positionOf(longSong.id()), 10min + 5s)
        << "the position is noted as it plays";
}

// ---- the gapless change ----

TEST_F(MusicPlayback, TheNextSongIsAppendedAfterThreeSecondsAndAdoptedWithoutAReopen) {
    const QList<PlayItem> items = queueOf("ABC");
    rig.controller.start(items, 0);
    rig.pass(2900ms, 20ms);
    // 2.9 s into A nothing is appended yet; the next 200 ms cross the three-second mark.
    EXPECT_EQ(rig.calls(QStringLiteral("append")), 0);
    rig.pass(200ms, 20ms);
    EXPECT_EQ(rig.calls(QStringLiteral("append")), 1);
    EXPECT_EQ(rig.controller.preloadedId(), items.at(1).id());

    // 3.1 s more makes 6.2 s, just past the end of the 6 s song, so the player has gone over to
    // the appended entry.
    rig.pass(3100ms, 20ms);
    EXPECT_EQ(rig.controller.index(), 1);
    EXPECT_EQ(rig.calls(QStringLiteral("open")), 1) << "the player moved on by itself";
    EXPECT_EQ(rig.player.state().playlist.entries.size(), 1) << "the finished entry went";
    // Adopting the song has to do what an open would have done: count the play, save the index and
    // change the current file.
    EXPECT_EQ(rig.playCount(items.at(1).id()), 1);
    EXPECT_EQ(MusicSessionStore::load()->index, 1);
    EXPECT_EQ(rig.controller.currentFile(), items.at(1).id());
    rig.pass(3s, 20ms);
    EXPECT_EQ(rig.controller.preloadedId(), items.at(2).id()) << "and the one after is planned";
}

TEST_F(MusicPlayback, AListHoldingASongTwiceReachesTheSongAfterTheSecondCopy) {
    // From index 1, B ends at 6 s and the second A at 12 s, so C is playing at 13 s. Looking A up
    // by id would find index 0 and lead back to B instead of on to C.
    rig.controller.start(queueOf("ABAC"), 1);
    rig.pass(13s, 20ms);
    EXPECT_EQ(playedNames(), QStringLiteral("B,A,C"));
    EXPECT_EQ(rig.controller.index(), 3);
}

// Each row of the table gives one reason for not appending the next song and leaves the others
// off, so a failing row names its cause.
struct NoPreloadCase {
    const char* name;
    PlayRepeat repeat;
    int crossfade;
    bool sleepAtEnd;
    bool stream;
    bool longNext;
};

class MusicPlaybackNoPreload : public MusicPlayback,
                               public ::testing::WithParamInterface<NoPreloadCase> {};

TEST_P(MusicPlaybackNoPreload, NothingIsAppended) {
    const NoPreloadCase& c = GetParam();
    PlayerPrefs::repeat = c.repeat;
    PlayerPrefs::crossfade = c.crossfade;
    QList<PlayItem> items = queueOf("A", 10s);
    if (c.stream) {
        items.append(streamItem(QStringLiteral("radio")));
    } else if (c.longNext) {
        items.append(songItem(QStringLiteral("/m/long.mp3"), 20 * 60));
    } else {
        items.append(queueOf("B", 10s));
    }
    rig.controller.start(items, 0);
    // No duration is passed: the true asks for the music to stop with the current song, so there
    // is no next song to prepare.
    if (c.sleepAtEnd) {
        rig.controller.setSleepTimer(std::nullopt, true);
    }
    // 6 s is past the three-second mark where an append would come and before the 10 s song ends,
    // so no change of song blurs the result.
    rig.pass(6s, 50ms);
    EXPECT_EQ(rig.calls(QStringLiteral("append")), 0);
    EXPECT_FALSE(rig.controller.preloadedId());
}

const NoPreloadCase kNoPreload[] = {
    {"UnderRepeatOne", PlayRepeat::one, 0, false, false, false},
    {"WithCrossfadeOn", PlayRepeat::off, 4, false, false, false},
    {"WhenTheSleepTimerEndsWithTheSong", PlayRepeat::off, 0, true, false, false},
    {"ForAStream", PlayRepeat::off, 0, false, true, false},
    {"ForASongOfTwentyMinutes", PlayRepeat::off, 0, false, false, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicPlaybackNoPreload, ::testing::ValuesIn(kNoPreload),
                         testing_support::CaseName{});

TEST_F(MusicPlayback, TurningCrossfadeOnWithdrawsThePreloadedSong) {
    rig.controller.start(queueOf("AB", 10s), 0);
    rig.pass(3500ms, 50ms);
    ASSERT_TRUE(rig.controller.preloadedId());
    PlayerPrefs::crossfade = 4;
    // The preference is a plain variable, so the controller is told to look at it again.
    rig.controller.refreshPreload();
    rig.pass(50ms);
    EXPECT_FALSE(rig.controller.preloadedId());
    // The entry has to leave the player's playlist too, or the player would move on to B by itself
    // at the end of A and leave no room for a crossfade.
    EXPECT_EQ(rig.player.state().playlist.entries.size(), 1);
}

TEST_F(MusicPlayback, WhenThePlayerDoesNotMoveOnTheNextSongOpensAfterTheGrace) {
    rig.controller.start(queueOf("AB", 4s), 0);
    rig.pass(3500ms, 20ms);
    ASSERT_TRUE(rig.controller.preloadedId());
    // The appended entry goes behind the controller's back: the player stays at the end.
    testing_support::runTask(rig.player.removeAt(1));
    // Brings A to 4.1 s, just past its 4 s end, with nothing left in the playlist to follow it.
    rig.pass(600ms, 20ms);
    ASSERT_TRUE(rig.player.state().completed);
    // About 1.4 s after the end the controller still waits for the player to move on. 400 ms
    // later, about 1.8 s after the end, it has given up waiting and opened B itself.
    rig.pass(1300ms, 20ms);
    EXPECT_EQ(rig.controller.index(), 0) << "still waiting for the player";
    rig.pass(400ms, 20ms);
    EXPECT_EQ(rig.controller.index(), 1);
    EXPECT_EQ(playedNames(), QStringLiteral("A,B"));
}

} // namespace
} // namespace music_test
