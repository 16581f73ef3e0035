// The shared player's contract, proven on libmpv 0.35 (ao=null, vo=null) and held by the fake
// the screens and music are tested with: every case runs on both.
#include "app/platform/media_player.h"
#include "app/platform/media_player_error.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/player_media_fixtures.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing_support::FakeMedia;
using testing_support::FakeMediaPlayer;
using testing_support::PlayerMediaFixtures;
using testing_support::runTask;

namespace {

// Runs one set of playback expectations against a libmpv player, whose core is made in three
// different ways, and against a fake driven by a simulated clock. A test takes its player and file
// names from the harness, runs requests as tasks through runTask, and then reads state(). Reports
// can arrive after a request's task has ended, so tests poll with waitFor, which lets real time
// pass for libmpv and advances the clock for the fake. SetUp makes a new harness for each case, so
// nothing carries over between tests.
class Harness {
public:
    virtual ~Harness() = default;
    virtual AbstractMediaPlayer& player() = 0;
    // A playable 3-second clip (a second, different one with `other`).
    virtual QString clip(bool other = false) = 0;
    // A local file that cannot be opened.
    virtual QString broken() = 0;
    // Lets time pass until the predicate holds; false when it never did.
    virtual bool waitFor(const std::function<bool()>& predicate, milliseconds limit = 15s) = 0;
};

// The player with its core made at once, or (madeOnFirstUse) by the first request, or by a
// worker started before it (prepared).
class LibmpvHarness : public Harness {
public:
    enum class Core { AtOnce, OnFirstUse, Prepared };
    explicit LibmpvHarness(Core core) {
        // The null video output opens no window, so these cases need no display.
        const MediaPlayerConfig config{.vo = QStringLiteral("null"), .ao = {}};
        m_player = core == Core::AtOnce ? std::make_unique<MediaPlayer>(config)
                                        : MediaPlayer::madeOnFirstUse(config);
        // The test does not wait for the worker itself, so the first request has to cope with
        // whatever stage the core has reached by then.
        if (core == Core::Prepared) {
            m_player->prepareCore();
        }
    }
    AbstractMediaPlayer& player() override { return *m_player; }
    // The overrides state no default arguments. Tests call through Harness, and C++ takes defaults
    // from that static type, so other is false and limit is 15 s there.
    QString clip(bool other) override {
        return other ? PlayerMediaFixtures::instance().song(3)
                     : PlayerMediaFixtures::instance().clip(3);
    }
    QString broken() override { return PlayerMediaFixtures::instance().missing(); }
    bool waitFor(const std::function<bool()>& predicate, milliseconds limit) override {
        return testing_support::waitUntil(predicate, limit);
    }

private:
    std::unique_ptr<MediaPlayer> m_player;
};

class FakeHarness : public Harness {
public:
    FakeHarness() {
        // The overridden clip has no default argument when called on this class, so the flag is
        // spelled out. The paths must be the ones clip() and broken() return, because they are
        // what the tests later open.
        m_player.addMedia(clip(false), FakeMedia{});
        // No width or height, as for a file without a picture, and the same 3 seconds as the
        // libmpv counterpart.
        m_player.addMedia(clip(true), FakeMedia{.duration = 3000ms, .width = 0, .height = 0});
        m_player.addMedia(broken(), FakeMedia{.fails = true});
    }
    AbstractMediaPlayer& player() override { return m_player; }
    QString clip(bool other) override {
        return other ? QStringLiteral("/fake/song.mp3") : QStringLiteral("/fake/clip.mp4");
    }
    QString broken() override { return QStringLiteral("/fake/missing.mp4"); }
    // Handles events, then checks, then advances the clock, so a predicate that already holds
    // returns without moving time. The limit counts simulated time: 15 s in steps of 40 ms gives
    // at most 376 checks. Position tolerances in the tests must stay wider than one 40 ms step.
    bool waitFor(const std::function<bool()>& predicate, milliseconds limit) override {
        for (milliseconds passed{0}; passed <= limit; passed += 40ms) {
            QCoreApplication::processEvents();
            if (predicate()) {
                return true;
            }
            m_player.clock().advance(40ms);
        }
        return false;
    }

private:
    FakeMediaPlayer m_player;
};

using HarnessFactory = std::function<std::unique_ptr<Harness>()>;

// Holds a factory rather than a harness: gtest copies its parameters, which a unique_ptr does not
// allow, and each test needs a player of its own.
struct Backend {
    const char* name;
    HarnessFactory make;
    // Test names and failure messages show the case's name.
    friend void PrintTo(const Backend& value, std::ostream* out) { *out << value.name; }
};

class MediaPlayerContract : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { harness = GetParam().make(); }
    AbstractMediaPlayer& player() { return harness->player(); }
    // Asks the player anew at each call, so predicates see the current values. A test that needs
    // an earlier value has to copy it, as the refused-address case does with the playlist.
    const MediaPlayerState& state() { return harness->player().state(); }

    std::unique_ptr<Harness> harness;
};

// Catches MediaPlayerError alone, so another exception reaches gtest and fails the test. When the
// task succeeds, the failure is recorded first and Disposed only fills the return value; a test
// that expects Disposed therefore still fails.
MediaPlayerError::Reason failureOf(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
    } catch (const MediaPlayerError& error) {
        return error.reason();
    }
    ADD_FAILURE() << "the operation did not fail";
    return MediaPlayerError::Reason::Disposed;
}

// Inclusive on both sides: 2800 against 3000 with a tolerance of 200 holds, 2799 does not.
// Checking both differences avoids the need for an absolute value.
bool near(milliseconds actual, milliseconds expected, milliseconds tolerance) {
    return (actual - expected) <= tolerance && (expected - actual) <= tolerance;
}

TEST_P(MediaPlayerContract, OpenCompletesWithDurationAndTracksThenPlaysToItsEnd) {
    // Duration, tracks and playlist are read below without waiting, so the open's task may finish
    // only once they are filled in.
    runTask(player().open(harness->clip()));
    EXPECT_TRUE(near(state().duration, 3000ms, 200ms)) << state().duration.count();
    ASSERT_GE(state().tracks.audio.size(), 3); // "auto", "no" and the clip's track
    EXPECT_EQ(state().tracks.audio.at(0).id, u"auto");
    EXPECT_EQ(state().tracks.audio.at(1).id, u"no");
    EXPECT_EQ(state().playlist.entries.size(), 1);
    EXPECT_EQ(state().playlist.index, 0);
    ASSERT_TRUE(harness->waitFor([&] { return state().playing; }));
    ASSERT_TRUE(harness->waitFor([&] { return state().completed; }));
    // The last item stays at its end, paused.
    EXPECT_FALSE(state().playing);
    // Compared with the reported duration rather than 3000 ms, since the clip's real length may be
    // slightly off.
    EXPECT_TRUE(near(state().position, state().duration, 300ms)) << state().position.count();
}

TEST_P(MediaPlayerContract, SupersededOpenFailsWhileTheNewerOneCompletes) {
    // A QCoro task starts running when it is called, so this open is already under way when the
    // next line starts the newer one.
    QCoro::Task<void> first = player().open(harness->clip());
    QCoro::Task<void> second = player().open(harness->clip(true));
    // The first open's error stays in its task while this one runs, and surfaces when failureOf
    // awaits it.
    runTask(std::move(second));
    EXPECT_EQ(failureOf(std::move(first)), MediaPlayerError::Reason::Superseded);
    ASSERT_EQ(state().playlist.entries.size(), 1);
    // Only the last path section is compared, for example "song.mp3" out of "/fake/song.mp3".
    EXPECT_TRUE(state().playlist.entries.at(0).location.endsWith(
        harness->clip(true).section(QLatin1Char('/'), -1)));
}

TEST_P(MediaPlayerContract, OpenOfAFileThatCannotLoadFails) {
    EXPECT_EQ(failureOf(player().open(harness->broken())), MediaPlayerError::Reason::LoadFailed);
    // The player still opens the next item.
    runTask(player().open(harness->clip()));
    EXPECT_GT(state().duration, 0ms);
}

TEST_P(MediaPlayerContract, RefusedAddressFailsBeforeAnythingIsSent) {
    // An item is loaded first so that the playlist is not empty: a refused open that cleared or
    // replaced it would then show in the comparison.
    runTask(player().open(harness->clip(), OpenOptions{.start = {}, .headers = {}, .play = false}));
    const MediaPlaylist before = state().playlist;
    EXPECT_EQ(failureOf(player().open(QStringLiteral("av://v4l2:/dev/video0"))),
              MediaPlayerError::Reason::Refused);
    // The address is of an allowed kind, so the refusal must come from the header: its line break
    // would turn one value into a second header line, "X-B: 2".
    EXPECT_EQ(failureOf(player().open(
                  QStringLiteral("https://example.com/a.mp4"),
                  OpenOptions{.start = {},
                              .headers = {{QStringLiteral("X-A"), QStringLiteral("1\r\nX-B: 2")}},
                              .play = true})),
              MediaPlayerError::Reason::Refused);
    // Gives queued reports a chance to arrive before the playlist is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(state().playlist, before);
}

TEST_P(MediaPlayerContract, SeekMovesThePositionOfAPausedItem) {
    runTask(player().open(harness->clip(), OpenOptions{.start = {}, .headers = {}, .play = false}));
    EXPECT_FALSE(state().playing);
    // The end of the seek's task does not promise a new position, hence the wait below. Being
    // paused keeps the position from running out of the 1400 to 1600 ms window.
    runTask(player().seek(1500ms));
    ASSERT_TRUE(harness->waitFor([&] { return near(state().position, 1500ms, 100ms); }))
        << state().position.count();
    EXPECT_FALSE(state().playing);
}

TEST_P(MediaPlayerContract, OpenAtAStartPositionBeginsThere) {
    runTask(
        player().open(harness->clip(), OpenOptions{.start = 2000ms, .headers = {}, .play = false}));
    ASSERT_TRUE(harness->waitFor([&] { return near(state().position, 2000ms, 100ms); }))
        << state().position.count();
}

TEST_P(MediaPlayerContract, StopIsNoCompletionAndFailsAPendingOpen) {
    QCoro::Task<void> opening = player().open(harness->clip());
    // The open is still pending here, because no event loop has been run for it since the call.
    runTask(player().stop());
    EXPECT_EQ(failureOf(std::move(opening)), MediaPlayerError::Reason::Superseded);
    ASSERT_TRUE(harness->waitFor([&] { return state().playlist.entries.isEmpty(); }));
    // A stop empties the playlist but leaves completed false, so code that reacts to an item's end
    // can tell the two apart.
    EXPECT_FALSE(state().completed);
    EXPECT_FALSE(state().playing);
}

TEST_P(MediaPlayerContract, AStoppedPlayerPlaysTheNextOpen) {
    runTask(player().open(harness->clip(), OpenOptions{.start = {}, .headers = {}, .play = true}));
    ASSERT_TRUE(harness->waitFor([&] { return state().playing; }));
    runTask(player().stop());
    ASSERT_TRUE(harness->waitFor([&] { return !state().playing; }));
    runTask(player().open(harness->clip(), OpenOptions{.start = {}, .headers = {}, .play = true}));
    ASSERT_TRUE(harness->waitFor([&] { return state().playing; }));
    // Unlike the round above, nothing waits for playing to turn false: the next open follows
    // directly on the end of the stop's task.
    runTask(player().stop());
    runTask(player().open(harness->clip(), OpenOptions{.start = {}, .headers = {}, .play = true}));
    EXPECT_TRUE(harness->waitFor([&] { return state().playing; })) << "a stop right before";
}

TEST_P(MediaPlayerContract, PlayAtTheEndStartsTheItemAgain) {
    // Starting at 2700 ms leaves about 300 ms of the clip, so its end comes quickly.
    runTask(
        player().open(harness->clip(), OpenOptions{.start = 2700ms, .headers = {}, .play = true}));
    ASSERT_TRUE(harness->waitFor([&] { return state().completed; }));
    runTask(player().play());
    ASSERT_TRUE(harness->waitFor([&] { return state().playing && !state().completed; }));
    // The repeat must begin at the start of the item, not at the 2700 ms the open asked for.
    EXPECT_LT(state().position, 1500ms);
}

TEST_P(MediaPlayerContract, AppendedEntryFollowsGaplesslyAndThePlayedOneCanBeRemoved) {
    // Paused until the second entry is in, so a slow machine cannot reach the first one's end
    // before the append lands.
    runTask(
        player().open(harness->clip(), OpenOptions{.start = 2000ms, .headers = {}, .play = false}));
    // The returned id belongs to the entry and not to its place: the same id is found at index 1
    // now and at index 0 once the played entry is removed.
    const qint64 entry = runTask(player().append(harness->clip(true)));
    ASSERT_TRUE(harness->waitFor([&] { return state().playlist.entries.size() == 2; }));
    EXPECT_EQ(state().playlist.entries.at(1).id, entry);
    runTask(player().play());
    ASSERT_TRUE(harness->waitFor([&] { return state().playlist.index == 1; }));
    EXPECT_TRUE(state().playing);
    runTask(player().removeAt(0));
    ASSERT_TRUE(harness->waitFor([&] { return state().playlist.entries.size() == 1; }));
    EXPECT_EQ(state().playlist.index, 0);
    EXPECT_EQ(state().playlist.entries.at(0).id, entry);
    EXPECT_TRUE(state().playing);
}

TEST_P(MediaPlayerContract, RateAndVolumeAreReportedAndVolumeStopsAt200) {
    runTask(player().setRate(2.0));
    runTask(player().setVolume(150));
    ASSERT_TRUE(harness->waitFor([&] { return state().rate == 2.0 && state().volume == 150; }));
    runTask(player().setVolume(500));
    // A volume above the limit is not an error: 500 is accepted and reported as 200.
    ASSERT_TRUE(harness->waitFor([&] { return state().volume == 200; })) << state().volume;
}

TEST_P(MediaPlayerContract, LoopingTheItemNeverCompletes) {
    runTask(player().setLoop(LoopMode::File));
    // About 500 ms remain from here, and a position under 1000 ms lies before the start point,
    // which is the sign of a jump back. The loop mode was set before the open and must survive it.
    runTask(
        player().open(harness->clip(), OpenOptions{.start = 2500ms, .headers = {}, .play = true}));
    ASSERT_TRUE(harness->waitFor([&] { return state().position < 1000ms; }));
    EXPECT_FALSE(state().completed);
    EXPECT_EQ(state().loop, LoopMode::File);
}

TEST_P(MediaPlayerContract, RequestsAfterDisposalFail) {
    // The player object outlives its disposal, since the harness owns it; later requests have to
    // fail with an error through their task.
    runTask(player().dispose());
    EXPECT_EQ(failureOf(player().open(harness->clip())), MediaPlayerError::Reason::Disposed);
    EXPECT_EQ(failureOf(player().play()), MediaPlayerError::Reason::Disposed);
}

// A backend added here is held to every test above. Its name becomes part of the gtest name, so it
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Backends, MediaPlayerContract,
    ::testing::Values(
        Backend{"Libmpv",
                [] { return std::make_unique<LibmpvHarness>(LibmpvHarness::Core::AtOnce); }},
        Backend{"LibmpvMadeOnFirstUse",
                [] { return std::make_unique<LibmpvHarness>(LibmpvHarness::Core::OnFirstUse); }},
        Backend{"LibmpvPrepared",
                [] { return std::make_unique<LibmpvHarness>(LibmpvHarness::Core::Prepared); }},
        Backend{"Fake", [] { return std::make_unique<FakeHarness>(); }}),
    testing_support::CaseName{});

} // namespace
