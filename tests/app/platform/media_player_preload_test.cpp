// The head start of a launch file: an item loaded by preload() is taken over by the open that
// asks for the same item, and left behind by any other open or a stop.
#include "app/platform/media_player.h"
#include "app/platform/media_player_error.h"
#include "tests/app/platform/media_player_task_end.h"
#include "tests/support/case_name.h"
#include "tests/support/player_media_fixtures.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using media_player_tests::recordEnd;
using testing_support::PlayerMediaFixtures;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

struct PreloadCase {
    const char* name;
    std::optional<std::chrono::milliseconds> preloadStart;
    bool stopBetween;     // a stop comes between the preload and the open
    bool otherFile;       // the open asks for another file
    std::optional<std::chrono::milliseconds> openStart;
    bool takenOver;       // the open keeps the preloaded entry
};

const PreloadCase kPreloadCases[] = {
    {"SameItemIsTakenOver", std::nullopt, false, false, std::nullopt, true},
    {"SameItemAndResumePointIsTakenOver", 1500ms, false, false, 1500ms, true},
    {"AStartAtZeroIsNoStart", 0ms, false, false, std::nullopt, true},
    {"AnotherResumePointLoadsAgain", std::nullopt, false, false, 1500ms, false},
    {"AnotherFileLoadsThatFile", std::nullopt, false, true, std::nullopt, false},
    {"AStopInBetweenDropsTheHeadStart", std::nullopt, true, false, std::nullopt, false},
};

class Preload : public ::testing::TestWithParam<PreloadCase> {};

TEST_P(Preload, IsTakenOverOnlyByTheOpenOfTheSameItem) {
    const PreloadCase& c = GetParam();
    // The shared player's core of the desktop: on the null output until a video item shows it.
    MediaPlayer player(MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = {}});
    const QString clip = PlayerMediaFixtures::instance().clip(3);
    const QString other = PlayerMediaFixtures::instance().redClip(2);
    player.preload(clip, c.preloadStart);
    ASSERT_TRUE(waitUntil([&] { return player.state().entry != 0; }, 10s));
    const qint64 preloaded = player.state().entry;
    ASSERT_TRUE(waitUntil([&] { return player.state().duration > 0ms; }, 10s));
    EXPECT_FALSE(player.state().playing) << "a head start waits paused for its page";
    if (c.stopBetween) {
        runTask(player.stop());
    }
    // The page's video item waits for its render context; meanwhile the item stays paused.
    player.videoOutputExpected(true);
    bool done = false;
    std::optional<MediaPlayerError::Reason> failure;
    QCoro::Task<void> opening =
        recordEnd(player.open(c.otherFile ? other : clip,
                              OpenOptions{.start = c.openStart, .headers = {}, .play = true}),
                  done, failure);
    waitUntil([] { return false; }, 150ms);
    EXPECT_FALSE(done) << "the open waits for the expected output";
    EXPECT_FALSE(player.state().playing) << "sound does not start before the picture can";
    player.videoOutputExpected(false); // the item's render context failed or the item went
    ASSERT_TRUE(waitUntil([&] { return done; }, 10s));
    EXPECT_FALSE(failure.has_value());
    EXPECT_EQ(player.state().entry == preloaded, c.takenOver);
    ASSERT_EQ(player.state().playlist.entries.size(), 1);
    EXPECT_EQ(player.state().playlist.entries.at(0).location, c.otherFile ? other : clip);
    EXPECT_TRUE(waitUntil([&] { return player.state().playing; }, 10s))
        << "the open says whether the item plays";
    if (c.openStart) {
        EXPECT_GE(player.state().position, *c.openStart - 100ms);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Preload, ::testing::ValuesIn(kPreloadCases),
                         testing_support::CaseName{});

TEST(PreloadOfAMissingFile, LeavesTheFailureToTheOpen) {
    MediaPlayer player(MediaPlayerConfig{.vo = QStringLiteral("null"), .ao = {}});
    const QString missing = QStringLiteral("/nonexistent/launch.mp4");
    player.preload(missing, std::nullopt);
    waitUntil([] { return false; }, 300ms);
    try {
        runTask(player.open(missing));
        ADD_FAILURE() << "the open of a missing file succeeded";
    } catch (const MediaPlayerError& error) {
        EXPECT_EQ(error.reason(), MediaPlayerError::Reason::LoadFailed);
    }
}

} // namespace
