// The video decoder's thread count: the rule over track lists, and libmpv applying it per file.
#include "app/platform/decoder_threads.h"
#include "app/platform/media_player.h"
#include "app/platform/mpv_names.h"
#include "tests/support/case_name.h"
#include "tests/support/player_media_fixtures.h"
#include "tests/support/run_task.h"

#include <QThread>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <ostream>

using namespace std::chrono_literals;
using testing_support::PlayerMediaFixtures;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// Checks how many threads the video decoder gets, first as a plain calculation and then in a
// running player. Small helpers build maps shaped like entries of mpv's track-list, and the table
// of cases passes them to forTracks with a fixed processor count. The last test opens three files
// in one MediaPlayer and reads the option back from mpv after each. An expected count of 0 leaves
// the choice to mpv.
QVariantMap video(int width, int height, double fps, const char* codec) {
    QVariantMap track{{u"type"_qs, u"video"_qs},
                      {u"codec"_qs, QString::fromLatin1(codec)},
                      {u"demux-w"_qs, width},
                      {u"demux-h"_qs, height}};
    // A rate of 0 leaves the key out altogether, which is how UnknownRateCountsAsSixty gets a
    // track without a rate.
    if (fps > 0) {
        track.insert(u"demux-fps"_qs, fps);
    }
    return track;
}

// The track is taken by value, so the flag lands on a copy.
QVariantMap flagged(QVariantMap track, const QString& flag) {
    track.insert(flag, true);
    return track;
}

QVariantMap audio() {
    return {{u"type"_qs, u"audio"_qs}, {u"codec"_qs, u"aac"_qs}};
}

struct ThreadsCase {
    const char* name;
    QVariantList tracks;
    // Given by the case rather than asked of the host, so the expected counts hold on every
    // machine.
    int processors;
    int threads;
    // GoogleTest finds this by argument lookup and prints the case's name in place of the struct's
    // raw bytes.
    friend void PrintTo(const ThreadsCase& value, std::ostream* out) { *out << value.name; }
};

class DecoderThreadsFor : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(DecoderThreadsFor, EachKindOfFile) {
    EXPECT_EQ(decoder_threads::forTracks(GetParam().tracks, GetParam().processors),
              GetParam().threads);
}

// H.264 at 1080p30 is the base with 4 threads. Doubling the rate gives 8, so does HEVC at the same
// size and rate, and 4K at 30 fps, with four times the pixels, gives 16. The processor count sets
// the ceiling: 16 for 15 processors, 5 for 4.
INSTANTIATE_TEST_SUITE_P(
    Files, DecoderThreadsFor,
    ::testing::Values(
        ThreadsCase{"H264At1080p30", {video(1920, 1080, 30, "h264"), audio()}, 15, 4},
        // 29.97 is 30 for the count, not a fifth thread.
        ThreadsCase{"H264At1080pNtsc", {video(1920, 1080, 29.97, "h264")}, 15, 4},
        ThreadsCase{"H264At1080p60", {video(1920, 1080, 60, "h264")}, 15, 8},
        ThreadsCase{"HevcAt1080p30", {video(1920, 1080, 30, "hevc")}, 15, 8},
        ThreadsCase{"SmallClipGetsTheMinimum", {video(320, 240, 25, "h264")}, 15, 2},
        ThreadsCase{"HevcAt4k60GetsMpvsAutomaticCount", {video(3840, 2160, 60, "hevc")}, 15, 16},
        ThreadsCase{"Av1At4k30OnFourProcessors", {video(3840, 2160, 30, "av1")}, 4, 5},
        ThreadsCase{"UnknownRateCountsAsSixty", {video(1920, 1080, 0, "h264")}, 15, 8},
        ThreadsCase{"TheMostDemandingVideoTrackCounts",
                    {video(1280, 720, 30, "h264"), video(3840, 2160, 30, "h264")},
                    15,
                    16},
        ThreadsCase{"CoverPictureIsNoVideo",
                    {audio(), flagged(video(3000, 3000, 1, "mjpeg"), u"albumart"_qs)},
                    15,
                    0},
        ThreadsCase{
            "StillImageIsNoVideo", {flagged(video(4000, 3000, 1, "png"), u"image"_qs)}, 15, 0},
        ThreadsCase{"UnknownSizeLeavesMpvsAutomaticCount", {video(0, 0, 30, "h264")}, 15, 0},
        ThreadsCase{"AudioOnlyLeavesMpvsAutomaticCount", {audio()}, 15, 0},
        ThreadsCase{"OneProcessorKeepsTheMinimum", {video(320, 240, 25, "h264")}, 1, 2}),
    testing_support::CaseName{});

QString decoderThreads(MediaPlayer& player) {
    return runTask(
        player.mpv()->propertyText(QString::fromLatin1(mpv_names::option::vdLavcThreads)));
}

// One core, three files in a row: each gets its own count, none keeps the one before.
TEST(MediaPlayerDecoderThreads, FollowEachFilesVideoBeforeItsDecoderStarts) {
    MediaPlayer player(MediaPlayerConfig{.vo = QStringLiteral("null"), .ao = {}});
    ASSERT_NE(player.mpv(), nullptr);
    // The ceiling for this host. Where it is below 4 or 2, the expectations below drop to it.
    const int most = decoder_threads::automatic(QThread::idealThreadCount());
    const OpenOptions paused{.start = {}, .headers = {}, .play = false};

    runTask(player.open(PlayerMediaFixtures::instance().video1080p(1), paused));
    // The three files differ in width or length, so each wait can be met by the newly opened file
    // but not by state left from the one before.
    ASSERT_TRUE(waitUntil([&] { return player.state().width == 1920; }));
    EXPECT_EQ(decoderThreads(player), QString::number(std::min(4, most))); // 24 fps

    runTask(player.open(PlayerMediaFixtures::instance().clip(3), paused));
    ASSERT_TRUE(waitUntil([&] { return player.state().width == 320; }));
    EXPECT_EQ(decoderThreads(player), QString::number(std::min(2, most)));

    // The song's own length (the clip's is 3 s) comes once it has loaded.
    runTask(player.open(PlayerMediaFixtures::instance().song(4), paused));
    // 3500 ms lies above the clip's 3 s, so its leftover duration cannot end the wait.
    ASSERT_TRUE(waitUntil([&] { return player.state().duration > 3500ms; }));
    // Without video the option must return to 0; a 2 here would be the clip's count carried over.
    EXPECT_EQ(decoderThreads(player), u"0");
}

} // namespace
