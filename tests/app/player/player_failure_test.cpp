// Failure detection of the player screen: the check after an error text or a remote open, the
// one retry from the start of a resumed address, the error view's texts, and the buffering
// indicator's delay.

#include "tests/app/player/player_screen_fixture.h"

#include "app/network/stream_progress_store.h"

#include "support/case_name.h"
#include "support/run_task.h"

namespace player_test {
namespace {

using testing_support::runTask;

// Follows how the screen decides that an item has failed, using the fake player and a clock that
// the tests move by hand. An error text or a fresh load arms a check; when its delay has passed
// the check looks at what the player has, and only an item that shows no sign of playing fails.
// Most tests therefore step to just before a delay, then just past it. Others change the item, the
// file or the buffering in between, to show that a late check or answer cannot touch what came
// after.
class PlayerFailureTest : public PlayerScreenTest {
protected:
    // Registers the address as one that fails to open and reports a text the failure check listens
    // for, so the failure comes from the short error delay and not from the 30 s of the open
    // check.
    PlayItem failingStream(const QString& url) {
        const PlayItem item = stream(url);
        fake->addMedia(url, FakeMedia{.duration = 100s,
                                      .fails = true,
                                      .errorText = QStringLiteral("Failed to open ") + url});
        return item;
    }
};

TEST_F(PlayerFailureTest, AMissingLibraryFileShowsTheErrorViewAfterTheErrorTextsDelay) {
    const PlayItem item = video(QStringLiteral("/videos/gone.mp4"));
    fake->addMedia(item.id(), FakeMedia{.fails = true,
                                        .errorText = QStringLiteral("Failed to open gone.mp4")});
    PlayerScreenState& state = open({item});
    EXPECT_FALSE(state.failed());
    EXPECT_TRUE(state.spinnerVisible());
    // The two steps bracket the delay after an error text: nothing at 650 ms, failed by 750 ms.
    advance(650ms);
    EXPECT_FALSE(state.failed());
    advance(100ms);
    EXPECT_TRUE(state.failed());
    EXPECT_TRUE(state.errorVisible());
    EXPECT_FALSE(state.spinnerVisible());
    EXPECT_TRUE(state.controlsVisible());
    EXPECT_FALSE(state.hideTimerActive()) << "the controls stay over the error view";
    EXPECT_EQ(state.errorTitle(), QStringLiteral("Couldn't open the video"));
    EXPECT_TRUE(state.errorHint().isEmpty());
    // A library file gets no second try, unlike a resumed address.
    EXPECT_EQ(calls(QStringLiteral("open")), 1);
}

TEST_F(PlayerFailureTest, AResumedStreamThatFailsIsRetriedOnceFromTheStartThenShowsTheError) {
    const PlayItem item = failingStream(QStringLiteral("https://example.org/missing.mp4"));
    // The kept position, 40 s of 100 s, is what makes the first open a resumed one, and only a
    // resumed open is retried.
    runTask(StreamProgressStore::save(item.id(), 40000, 100000));
    PlayerScreenState& state = open({item});
    // Long enough for one error delay but not two, so the first step ends in the retry and the
    // second in the failure of that retry.
    advance(800ms);
    EXPECT_FALSE(state.failed()) << "the first failure is retried, not shown";
    EXPECT_EQ(calls(QStringLiteral("open")), 2);
    advance(800ms);
    EXPECT_TRUE(state.failed());
    EXPECT_EQ(calls(QStringLiteral("open")), 2) << "one retry only";
    EXPECT_EQ(state.errorTitle(), QStringLiteral("Couldn't play this link"));
    EXPECT_EQ(state.errorHint(), QStringLiteral("Check the link and your internet connection"));
    // The store still holds the position; the retry ignored it.
    EXPECT_EQ(StreamProgressStore::progressFor(item.id())->positionMs, 40000);
}

TEST_F(PlayerFailureTest, AStreamWithoutAKeptPositionIsNotRetried) {
    PlayerScreenState& state = open({failingStream(QStringLiteral("https://example.org/404"))});
    advance(800ms);
    EXPECT_TRUE(state.failed());
    EXPECT_EQ(calls(QStringLiteral("open")), 1);
}

TEST_F(PlayerFailureTest, TryAgainLoadsTheSameItemWithItsKeptPositionAgain) {
    const PlayItem item = failingStream(QStringLiteral("https://example.org/flaky.mp4"));
    PlayerScreenState& state = open({item});
    advance(800ms);
    ASSERT_TRUE(state.failed());
    // Replaces the failing media under the same address, so the next open succeeds.
    fake->addMedia(item.id(), FakeMedia{.duration = 100s});
    // Saved only after the first failure; a position kept from the start would have caused the
    // automatic retry. Landing at 20 s shows that trying again reads the store anew, where the
    // automatic retry starts from zero.
    runTask(StreamProgressStore::save(item.id(), 20000, 100000));
    state.retry();
    settle();
    EXPECT_FALSE(state.failed());
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(fake->state().position, 20s);
}

TEST_F(PlayerFailureTest, AnErrorTextForAMediaThatPlaysLeavesItPlaying) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    // This text does arm the check, but the media is playing by then, so the check finds nothing
    // wrong.
    fake->reportErrorText(QStringLiteral("Failed to recognize file format."));
    advance(1s);
    EXPECT_FALSE(state.failed());
}

TEST_F(PlayerFailureTest, AnErrorTextWhileTheOpenStillWaitsArmsNothing) {
    // The open stays pending until completeOpen, so the text arrives before there is any opened
    // media to judge.
    fake->holdOpens(true);
    PlayerScreenState& state = open({openedFile(QStringLiteral("/tmp/x.mp4"))});
    ASSERT_TRUE(fake->hasPendingOpen());
    fake->reportErrorText(QStringLiteral("No video or audio streams selected."));
    advance(1s);
    EXPECT_FALSE(state.failed());
    fake->completeOpen();
    settle();
    // A second wait after the open has finished, so that a check armed late would show up too.
    advance(1s);
    EXPECT_FALSE(state.failed());
    EXPECT_FALSE(state.loading());
}

struct ErrorTextCase {
    const char* name;
    const char* text;
    bool fails;
};

class PlayerErrorTextTest : public PlayerFailureTest,
                            public ::testing::WithParamInterface<ErrorTextCase> {};

TEST_P(PlayerErrorTextTest, OnlyTheThreeTextsArmTheCheck) {
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"), 0ms);
    // A media that the check takes as failed: only the text decides.
    fake->addMedia(item.id(), FakeMedia{.duration = 0ms, .width = 0, .audioTracks = 0});
    PlayerScreenState& state = open({item});
    fake->reportErrorText(QString::fromUtf8(GetParam().text));
    // Longer than the delay after an error text, but far below the 10 s after which a local file
    // is looked at anyway, so a failure here can only come from the text.
    advance(1s);
    EXPECT_EQ(state.failed(), GetParam().fails);
}

// The texts are matched with their case, and the first by its beginning, since an address follows
// it.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlayerErrorTextTest,
    ::testing::Values(ErrorTextCase{"FailedToOpen", "Failed to open https://example.org/x", true},
                      ErrorTextCase{"UnrecognisedFormat", "Failed to recognize file format.", true},
                      ErrorTextCase{"NoStreams", "No video or audio streams selected.", true},
                      ErrorTextCase{"OtherComplaint", "Some other complaint", false},
                      ErrorTextCase{"CaseMatters", "failed to open something", false}),
    testing_support::CaseName{});

// An open that never answers (a stalled server, a FIFO, a hung mount) and an item that opened
// but never started are looked at once the item's delay has passed: 30 s for an address, 10 s
// for a local file; the waiting open is ended.
enum class ItemKind { Stream, OpenedFile, LibraryVideo, LibraryVideoOnHungMount };

struct OpenCheckCase {
    const char* name;
    ItemKind kind;
    bool openAnswers; // false: the open waits for ever
    std::chrono::milliseconds delay;
    const char* title;
};

class PlayerOpenCheckTest : public PlayerFailureTest,
                            public ::testing::WithParamInterface<OpenCheckCase> {
protected:
    // Built when the test runs and not in the table, because the items come from the fixture's
    // helpers. The hung mount also keeps its asset, which TearDown needs.
    PlayItem item() {
        switch (GetParam().kind) {
        case ItemKind::Stream:
            return stream(QStringLiteral("https://example.org/silent"));
        case ItemKind::OpenedFile:
            return openedFile(QStringLiteral("/tmp/fifo.mp4"));
        // The look at the file itself hangs here, so the item is held up before the player is
        // asked to open anything.
        case ItemKind::LibraryVideoOnHungMount: {
            const PlayItem hung = video(QStringLiteral("/mnt/hung/b.mp4"), 100s, &hungAsset);
            // The look at the file does not answer before the test ends.
            hungAsset->gate.emplace();
            return hung;
        }
        case ItemKind::LibraryVideo:
            break;
        }
        return video(QStringLiteral("/mnt/hung/a.mp4"));
    }
    void TearDown() override {
        // The waiting load ends, so no coroutine is left suspended.
        if (hungAsset) {
            hungAsset->gate->succeed();
            settle();
        }
        PlayerFailureTest::TearDown();
    }

    // Set only for the hung mount; in the other rows it stays null and TearDown has nothing to
    // release.
    std::shared_ptr<TestAsset> hungAsset;
};

TEST_P(PlayerOpenCheckTest, AnItemThatNeverStartsFailsOnceItsDelayHasPassed) {
    const OpenCheckCase& row = GetParam();
    const PlayItem playing = item();
    // Nothing ever starts: no duration, position, picture or real track.
    fake->addMedia(playing.id(), FakeMedia{.duration = 0ms, .width = 0, .audioTracks = 0});
    // Opens are held exactly in the rows where the open never answers. In the other rows the open
    // finishes but nothing starts, and the same delay has to catch that as well.
    fake->holdOpens(!row.openAnswers);
    PlayerScreenState& state = open({playing});
    ASSERT_EQ(state.loading(), !row.openAnswers);
    // Goes to 100 ms before the delay in steps of 1 s, and the next step ends 100 ms after it: for
    // an address the checks are at 29.9 s and 30.1 s.
    advance(row.delay - 100ms, 1s);
    EXPECT_FALSE(state.failed());
    advance(200ms);
    EXPECT_TRUE(state.failed());
    EXPECT_TRUE(state.errorVisible());
    EXPECT_FALSE(state.spinnerVisible());
    EXPECT_FALSE(fake->hasPendingOpen()) << "a waiting open was ended";
    EXPECT_EQ(state.errorTitle(), QString::fromUtf8(row.title));
}

// The delay and the title both follow from the kind of item: an address gets 30 s and the text
// about a link, and each local file gets 10 s and the text about a video, whether it is from the
// library or not.
INSTANTIATE_TEST_SUITE_P(
    Items, PlayerOpenCheckTest,
    ::testing::Values(OpenCheckCase{"StreamOpenNeverAnswers", ItemKind::Stream, false, 30s,
                                    "Couldn't play this link"},
                      OpenCheckCase{"StreamNeverStarts", ItemKind::Stream, true, 30s,
                                    "Couldn't play this link"},
                      OpenCheckCase{"OpenedFileOpenNeverAnswers", ItemKind::OpenedFile, false, 10s,
                                    "Couldn't open the video"},
                      OpenCheckCase{"OpenedFileNeverStarts", ItemKind::OpenedFile, true, 10s,
                                    "Couldn't open the video"},
                      OpenCheckCase{"LibraryVideoOpenNeverAnswers", ItemKind::LibraryVideo, false,
                                    10s, "Couldn't open the video"},
                      OpenCheckCase{"LibraryFileNeverAnswers", ItemKind::LibraryVideoOnHungMount,
                                    false, 10s, "Couldn't open the video"}),
    testing_support::CaseName{});

TEST_F(PlayerFailureTest, AFileThatAnswersLateAfterTheFailureOpensNothing) {
    std::shared_ptr<TestAsset> asset;
    const PlayItem item = video(QStringLiteral("/mnt/hung/c.mp4"), 100s, &asset);
    // Must be closed before open, because the load asks for the file right away.
    asset->gate.emplace();
    PlayerScreenState& state = open({item});
    advance(FailureWatch::kLocalCheckDelay + 100ms, 1s);
    ASSERT_TRUE(state.failed());
    asset->gate->succeed();
    settle();
    EXPECT_TRUE(state.failed());
    // The file's answer belongs to a load that has already failed. Opening it now would start
    // playing behind the error view.
    EXPECT_EQ(calls(QStringLiteral("open")), 0);
}

TEST_F(PlayerFailureTest, AMissingLibraryFileIsNotAlsoFailedByTheFileWatch) {
    std::shared_ptr<TestAsset> asset;
    const PlayItem missing = video(QStringLiteral("/videos/deleted.mp4"), 100s, &asset);
    // The asset answers, but with no path. That is a missing file and not a hanging one, so the
    // watch over the file must end with the answer.
    asset->path.reset();
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4")), missing});
    // In full screen the screen stays open over the missing file.
    state.toggleFullscreen();
    state.playNext();
    settle();
    ASSERT_EQ(state.currentIndex(), 1);
    // Goes past the local delay, so a watch left running would have failed the item by now.
    advance(FailureWatch::kLocalCheckDelay + 1s, 1s);
    EXPECT_FALSE(state.failed());
}

TEST_F(PlayerFailureTest, ALocalFileThatPlaysIsNotFailedByItsCheck) {
    PlayerScreenState& state = open({openedFile(QStringLiteral("/tmp/a.mp4"))});
    advance(FailureWatch::kLocalCheckDelay + 1s, 1s);
    EXPECT_FALSE(state.failed());
    // The check ends a waiting open when it fails an item; for one that plays it must not stop
    // anything.
    EXPECT_EQ(calls(QStringLiteral("stop")), 0);
}

TEST_F(PlayerFailureTest, ACheckOfAnOlderLoadDoesNothing) {
    const PlayItem bad = video(QStringLiteral("/videos/bad.mp4"));
    fake->addMedia(bad.id(), FakeMedia{.fails = true});
    const PlayItem good = video(QStringLiteral("/videos/good.mp4"));
    PlayerScreenState& state = open({bad, good});
    // Moves on before the check for the bad item is due. That check still comes within the next
    // second and has to see that its load is no longer the current one.
    state.playNext();
    settle();
    advance(1s);
    EXPECT_FALSE(state.failed());
    EXPECT_EQ(state.currentIndex(), 1);
}

TEST_F(PlayerFailureTest, TheNextLoadClearsTheFailedState) {
    const PlayItem bad = video(QStringLiteral("/videos/bad.mp4"));
    fake->addMedia(bad.id(), FakeMedia{.fails = true});
    PlayerScreenState& state = open({bad, video(QStringLiteral("/videos/good.mp4"))});
    advance(1s);
    ASSERT_TRUE(state.failed());
    state.playNext();
    // Checked without settling, because playNext itself must clear the failure; otherwise the
    // error view would stay over the new item while it loads.
    EXPECT_FALSE(state.failed());
    EXPECT_TRUE(state.loading());
}

TEST_F(PlayerFailureTest, BufferingShorterThanTheDelayNeverShowsTheSpinner) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    ASSERT_FALSE(state.spinnerVisible());
    fake->reportBuffering(true);
    // Steps of 10 ms keep the time just under the delay. Ending the buffering has to cancel the
    // wait, or the spinner would appear during the following second.
    advance(390ms, 10ms);
    fake->reportBuffering(false);
    advance(1s);
    EXPECT_FALSE(state.bufferingShown());
}

TEST_F(PlayerFailureTest, BufferingThatLastsShowsTheSpinnerUntilItEnds) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    fake->reportBuffering(true);
    advance(390ms, 10ms);
    EXPECT_FALSE(state.spinnerVisible());
    // 390 ms and 20 ms more make 410 ms, so the delay has to lie between the two.
    advance(20ms, 10ms);
    EXPECT_TRUE(state.bufferingShown());
    EXPECT_TRUE(state.spinnerVisible());
    fake->reportBuffering(false);
    // Hiding needs no delay: the spinner goes as soon as the end of the buffering is handled.
    settle();
    EXPECT_FALSE(state.spinnerVisible());
}

TEST_F(PlayerFailureTest, TheFailedStateHidesTheBufferingSpinner) {
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"));
    PlayerScreenState& state = open({item});
    fake->reportBuffering(true);
    advance(500ms);
    ASSERT_TRUE(state.bufferingShown());
    // Called directly while the player still reports buffering, so only the failed state can be
    // what hides the spinner.
    state.showFailure();
    EXPECT_FALSE(state.spinnerVisible());
}

} // namespace
} // namespace player_test
