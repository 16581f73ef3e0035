// The frames channel from the application's side to the host's worker and back, on a real
// ffmpeg-made video: FrameService gets the JPEG of the position, 320 wide; "release" closes the
// file; a request without its arguments is refused; a file that is not a video gives none.
// "audioSpectrum" answers a song's spectrum bytes and keeps them in the cache folder, so the
// second play reads them back; a stream or an undecodable file answers null.

#include "host/frames_channel_host.h"

#include "app/media/audio_spectrum.h"
#include "app/platform/phone_channel_names.h"
#include "app/player/frame_service.h"

#include "engine/local_messenger_pair.h"
#include "engine/method_channel.h"

#include "support/media_fixtures.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::runTask;

class FramesChannelHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        // Red for a second, then green, a keyframe every 2 s.
        video = testing_support::MediaFixtures(folder->path())
                    .make(u"two.mp4"_qs,
                          {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"color=c=red:s=640x360:d=1:r=25"_qs,
                           u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"color=c=lime:s=640x360:d=3:r=25"_qs,
                           u"-filter_complex"_qs, u"concat=n=2:v=1:a=0"_qs, u"-c:v"_qs,
                           u"libx264"_qs, u"-g"_qs, u"50"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs});
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override { FrameService::useMessenger(&messengers.app()); }
    void TearDown() override { FrameService::useMessenger(nullptr); }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString video;
    engine::LocalMessengerPair messengers;
    FramesChannelHost host{messengers.host()};
};

TEST_F(FramesChannelHostTest, FrameServiceGetsTheFrameOfThePositionFromTheHost) {
    ASSERT_FALSE(video.isEmpty());
    const std::optional<QByteArray> jpeg = runTask(FrameService::frameAt(video, 1500ms), 10s);
    ASSERT_TRUE(jpeg.has_value());
    const QImage image = QImage::fromData(*jpeg, "JPEG");
    ASSERT_EQ(image.size(), QSize(FrameService::kFrameWidth, 180));
    const QColor middle = image.pixelColor(160, 90);
    EXPECT_GT(middle.green(), 200);
    EXPECT_LT(middle.red(), 60) << "the green past the keyframe, not the red at it";
    runTask(FrameService::release());
    EXPECT_EQ(runTask(FrameService::frameAt(folder->filePath(u"none.mp4"_qs), 0ms)), std::nullopt);
}

TEST_F(FramesChannelHostTest, ACallWithoutItsArgumentsIsRefusedAndAnUnknownOneUnknown) {
    engine::MethodChannel channel(messengers.app(), phone_channels::frames);
    EXPECT_ANY_THROW(
        runTask(channel.invoke(phone_channels::frameAtMethod,
                               engine::EncodableMap{{phone_channels::framePathArgument, video}})));
    EXPECT_ANY_THROW(runTask(channel.invoke(u"frameOf"_qs)));
    EXPECT_TRUE(runTask(channel.invoke(phone_channels::frameReleaseMethod)).isNull());
}

TEST_F(FramesChannelHostTest, AStoppedHostAnswersNothingMore) {
    EXPECT_TRUE(host.stopWorker(QDeadlineTimer(1s)));
    EXPECT_EQ(runTask(FrameService::frameAt(video, 0ms)), std::nullopt);
}

class AudioSpectrumChannelTest : public ::testing::Test {
protected:
    // The answer of "audioSpectrum" for the path: its bytes, or none for null.
    std::optional<QByteArray> spectrumBytes(const QString& path) {
        const engine::EncodableValue answer =
            runTask(channel.invoke(phone_channels::audioSpectrumMethod,
                                   engine::EncodableMap{{phone_channels::pathKey, path}}),
                    30s);
        if (answer.asBytes() == nullptr) {
            return std::nullopt;
        }
        return *answer.asBytes();
    }
    QStringList entries() const { return QDir(spectra).entryList(QDir::Files); }

    QTemporaryDir folder;
    QString spectra = folder.filePath(u"cache/spectra"_qs);
    engine::LocalMessengerPair messengers;
    FramesChannelHost host{messengers.host(), spectra};
    engine::MethodChannel channel{messengers.app(), phone_channels::frames};
};

TEST_F(AudioSpectrumChannelTest, ASongsSpectrumIsMadeOnceAndThenReadFromTheCache) {
    const QString song =
        testing_support::MediaFixtures(folder.path())
            .make(u"tone.mp3"_qs, {u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                                   u"sine=frequency=440:sample_rate=44100:duration=1"_qs});
    ASSERT_FALSE(song.isEmpty());
    const std::optional<QByteArray> first = spectrumBytes(song);
    ASSERT_TRUE(first.has_value());
    const auto spectrum = AudioSpectrum::parse(*first);
    ASSERT_TRUE(spectrum.has_value());
    EXPECT_GE(spectrum->frameCount(), 24);
    ASSERT_EQ(entries().size(), 1);

    // The kept entry is what a second call answers: marked, it comes back marked.
    QByteArray marked = *first;
    marked[AudioSpectrum::kHeaderSize] = char(0xAB);
    QFile entry(QDir(spectra).filePath(entries().first()));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    entry.write(marked);
    entry.close();
    EXPECT_EQ(spectrumBytes(song), marked);
}

TEST_F(AudioSpectrumChannelTest, AStreamOrAnUndecodableFileAnswersNull) {
    const QString broken =
        testing_support::MediaFixtures(folder.path()).textFile(u"broken.mp3"_qs, "no audio");
    for (const QString& path : {u"https://radio.example/live.mp3"_qs, broken,
                                folder.filePath(u"missing.mp3"_qs), u"relative.mp3"_qs}) {
        EXPECT_EQ(spectrumBytes(path), std::nullopt) << path.toStdString();
    }
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_ANY_THROW(runTask(channel.invoke(phone_channels::audioSpectrumMethod)));
}

} // namespace
