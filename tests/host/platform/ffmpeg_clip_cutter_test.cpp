// Clips cut by stream copy with real FFmpeg from an ffmpeg-made video with a keyframe every
// second: ffprobe finds a clip from the keyframe at or before A to B (its length within a
// keyframe interval of B - A), its streams copied as they were, and libmpv plays it; a second
// clip of the same name goes beside the first; a source that cannot be cut leaves nothing behind.

#include "host/platform/ffmpeg_clip_cutter.h"

#include "app/platform/media_player.h"

#include "support/media_fixtures.h"
#include "support/run_task.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// ffprobe's view of a file: its duration in seconds and its streams' codec names.
struct Probe {
    double duration = 0;
    QStringList codecs;
};

Probe probe(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_qs,
                  {u"-v"_qs, u"error"_qs, u"-show_entries"_qs,
                   u"format=duration:stream=codec_name"_qs, u"-of"_qs, u"json"_qs, path});
    if (!ffprobe.waitForFinished(10000)) {
        return {};
    }
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    Probe result;
    result.duration =
        root.value(u"format"_qs).toObject().value(u"duration"_qs).toString().toDouble();
    for (const QJsonValue& stream : root.value(u"streams"_qs).toArray()) {
        result.codecs.append(stream.toObject().value(u"codec_name"_qs).toString());
    }
    return result;
}

class FfmpegClipCutterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        // Ten seconds of the test pattern with a tone, a keyframe every second.
        source = testing_support::MediaFixtures(folder->path())
                     .make(u"source.mkv"_qs,
                           {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc2=d=10:s=320x240:r=25"_qs,
                            u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"sine=d=10"_qs, u"-c:v"_qs,
                            u"libx264"_qs, u"-g"_qs, u"25"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs,
                            u"-c:a"_qs, u"aac"_qs, u"-shortest"_qs});
    }
    static void TearDownTestSuite() { folder.reset(); }

    static QStringList entries(const QString& path) {
        return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString source;
    QTemporaryDir target;
};

TEST_F(FfmpegClipCutterTest, CutsFromTheKeyframeBeforeAToBByStreamCopy) {
    ASSERT_FALSE(source.isEmpty());
    const QString videos = target.filePath(u"Videos/Vexalune"_qs);
    const std::optional<QString> clip =
        FfmpegClipCutter::cut(source, 2500ms, 6000ms, videos, u"source 00-00-02"_qs, {});
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(QFileInfo(*clip).fileName(), u"source 00-00-02.mp4"_qs);
    const Probe clipProbe = probe(*clip);
    // From the keyframe at 2 s to 6 s: 4 s, within a keyframe interval of B - A (3.5 s).
    EXPECT_GE(clipProbe.duration, 3.4);
    EXPECT_LE(clipProbe.duration, 3.5 + 1.1);
    EXPECT_EQ(clipProbe.codecs, (QStringList{u"h264"_qs, u"aac"_qs})) << "copied, not re-encoded";

    MediaPlayer player(MediaPlayerConfig{.vo = u"null"_qs, .ao = u"null"_qs});
    testing_support::runTask(player.open(*clip), 10s);
    EXPECT_TRUE(testing_support::waitUntil([&] { return player.state().position > 200ms; }, 10s))
        << "libmpv plays the clip";
    EXPECT_GT(player.state().duration, 3s);
    testing_support::runTask(player.stop());

    const std::optional<QString> again =
        FfmpegClipCutter::cut(source, 2500ms, 6000ms, videos, u"source 00-00-02"_qs, {});
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(QFileInfo(*again).fileName(), u"source 00-00-02 (2).mp4"_qs);
    EXPECT_EQ(entries(videos),
              (QStringList{u"source 00-00-02 (2).mp4"_qs, u"source 00-00-02.mp4"_qs}))
        << "no temporary file is left";
}

TEST_F(FfmpegClipCutterTest, ItsProgressRisesThroughTheClipAndReachesItsLengthWhenSaved) {
    ASSERT_FALSE(source.isEmpty());
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    const auto progress = [&](std::chrono::milliseconds done, std::chrono::milliseconds total) {
        told.emplace_back(done.count(), total.count());
    };
    const QString videos = target.filePath(u"Videos/Vexalune"_qs);
    const std::optional<QString> clip =
        FfmpegClipCutter::cut(source, 2500ms, 6000ms, videos, u"p"_qs, {}, progress);
    ASSERT_TRUE(clip.has_value());
    // A packet at a time: 4 s of 25 frames a second.
    ASSERT_GE(told.size(), 50u);
    // From the keyframe at 2 s to B at 6 s.
    EXPECT_EQ(told.back(), (std::pair<std::int64_t, std::int64_t>(4000, 4000)));
    for (size_t i = 0; i + 1 < told.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(told[i].second, 4000);
        EXPECT_LT(told[i].first, told[i].second) << "complete before it was saved";
        if (i > 0) {
            EXPECT_GE(told[i].first, told[i - 1].first);
        }
    }
    EXPECT_GT(told[told.size() / 2].first, told.front().first) << "it rises";

    // A failed cut never says it is complete.
    told.clear();
    std::stop_source stop;
    const auto stopHalfway = [&](std::chrono::milliseconds done, std::chrono::milliseconds total) {
        progress(done, total);
        if (done * 2 >= total) {
            stop.request_stop();
        }
    };
    EXPECT_EQ(FfmpegClipCutter::cut(source, 0ms, 9000ms, videos, u"stopped"_qs, stop.get_token(),
                                    stopHalfway),
              std::nullopt);
    ASSERT_FALSE(told.empty());
    EXPECT_LT(told.back().first, told.back().second);
}

TEST_F(FfmpegClipCutterTest, ASourceThatCannotBeCutLeavesNothingBehind) {
    QFile junk(target.filePath(u"junk.mp4"_qs));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(64 * 1024, 'x'));
    junk.close();
    const QString videos = target.filePath(u"out"_qs);
    EXPECT_EQ(FfmpegClipCutter::cut(junk.fileName(), 0ms, 1000ms, videos, u"junk"_qs, {}),
              std::nullopt);
    EXPECT_EQ(FfmpegClipCutter::cut(source, 5000ms, 4000ms, videos, u"backwards"_qs, {}),
              std::nullopt);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(FfmpegClipCutter::cut(source, 0ms, 9000ms, videos, u"stopped"_qs, stop.get_token()),
              std::nullopt);
    EXPECT_TRUE(entries(videos).isEmpty()) << entries(videos).join(u", ").toStdString();
}

} // namespace
