// Seek-preview frames with real FFmpeg on ffmpeg-made videos whose colour tells the time: the
// frame of a position lies in its own colour, decoded on from the keyframe before it, 320 wide at
// the picture's aspect; the file stays open between frames and is read afresh once it changed;
// a file that went, a damaged file and one that is not a video give none, and quickly.

#include "host/platform/ffmpeg_frame_grabber.h"

#include "support/case_name.h"
#include "support/media_fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Red for 0-2 s, green for 2-4 s, blue for 4-8 s, 640x360 at 25 frames a second with a keyframe
// every 4 s: the green at 3 s lies inside the interval of the keyframe at 0 s.
QStringList colourBands(int keyframeInterval) {
    QStringList arguments;
    for (const char* band : {"red:d=2", "lime:d=2", "blue:d=4"}) {
        arguments << u"-f"_qs << u"lavfi"_qs << u"-i"_qs
                  << u"color=c=%1:s=640x360:r=25"_qs.arg(QString::fromLatin1(band));
    }
    arguments << u"-filter_complex"_qs << u"concat=n=3:v=1:a=0"_qs << u"-c:v"_qs << u"libx264"_qs
              << u"-g"_qs << QString::number(keyframeInterval) << u"-keyint_min"_qs
              << QString::number(keyframeInterval) << u"-sc_threshold"_qs << u"0"_qs
              << u"-pix_fmt"_qs << u"yuv420p"_qs;
    return arguments;
}

class FfmpegFrameGrabberTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        testing_support::MediaFixtures make(folder->path());
        bands = make.make(u"bands.mp4"_qs, colourBands(100));
        other = make.make(u"other.mp4"_qs,
                          {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"color=c=white:s=320x240:d=2:r=25"_qs,
                           u"-c:v"_qs, u"libx264"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs});
        song = make.wav(u"song.wav"_qs, 8000, 16000);
    }
    static void TearDownTestSuite() { folder.reset(); }

    QImage frame(const QString& path, std::chrono::milliseconds at, int width = 320) {
        const QByteArray jpeg = grabber.jpeg(path, at, width, {});
        return QImage::fromData(jpeg, "JPEG");
    }

    // The colour at the middle of the picture, to a tolerance for the encoder's drift.
    static bool looks(const QImage& image, QColor expected) {
        if (image.isNull()) {
            return false;
        }
        const QColor seen = image.pixelColor(image.width() / 2, image.height() / 2);
        return std::abs(seen.red() - expected.red()) < 40 &&
               std::abs(seen.green() - expected.green()) < 40 &&
               std::abs(seen.blue() - expected.blue()) < 40;
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString bands;
    static inline QString other;
    static inline QString song;
    FfmpegFrameGrabber grabber;
};

struct FrameCase {
    const char* name;
    std::chrono::milliseconds at;
    QColor colour;
};

class FrameColours : public FfmpegFrameGrabberTest,
                     public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameColours, AreThoseOfThePosition) {
    ASSERT_FALSE(bands.isEmpty());
    const QImage image = frame(bands, GetParam().at);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 180));
    EXPECT_TRUE(looks(image, GetParam().colour)) << image.pixelColor(160, 90).name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Positions, FrameColours,
    ::testing::Values(FrameCase{"StartIsRed", 0ms, Qt::red},
                      FrameCase{"OneSecondIsRed", 1000ms, Qt::red},
                      // Three seconds after the keyframe at 0: decoded on to the position.
                      FrameCase{"ThreeSecondsIsGreenPastTheKeyframe", 3000ms, QColor(0, 255, 0)},
                      FrameCase{"SixSecondsIsBlue", 6000ms, Qt::blue},
                      // Past the end: the last frame there is.
                      FrameCase{"PastTheEndIsTheLastFrame", 60000ms, Qt::blue}),
    testing_support::CaseName{});

TEST_F(FfmpegFrameGrabberTest, KeepsTheFileOpenBetweenFramesAndClosesItOnRelease) {
    EXPECT_TRUE(looks(frame(bands, 6000ms), Qt::blue));
    EXPECT_TRUE(grabber.holdsFile());
    // Backwards after forwards, from the same open file.
    EXPECT_TRUE(looks(frame(bands, 500ms), Qt::red));
    EXPECT_TRUE(looks(frame(other, 500ms), Qt::white)) << "another file is opened in its place";
    grabber.release();
    EXPECT_FALSE(grabber.holdsFile());
    EXPECT_TRUE(looks(frame(bands, 3000ms), QColor(0, 255, 0)));
}

TEST_F(FfmpegFrameGrabberTest, TheWidthIsTheOneAskedWithThePicturesAspect) {
    EXPECT_EQ(frame(bands, 1000ms, 160).size(), QSize(160, 90));
    EXPECT_EQ(frame(other, 1000ms, 320).size(), QSize(320, 240));
    EXPECT_TRUE(grabber.jpeg(bands, 1000ms, 0, {}).isEmpty());
    EXPECT_TRUE(grabber.jpeg(bands, -1ms, 320, {}).isEmpty());
}

TEST_F(FfmpegFrameGrabberTest, AFileThatWentOrChangedIsNotReadThroughTheOldHandle) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"moving.mp4"_qs);
    ASSERT_TRUE(QFile::copy(bands, path));
    EXPECT_TRUE(looks(frame(path, 6000ms), Qt::blue));
    ASSERT_TRUE(QFile::remove(path));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(grabber.jpeg(path, 6000ms, 320, {}).isEmpty());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(grabber.holdsFile());
    // Another video under the same name.
    ASSERT_TRUE(QFile::copy(other, path));
    EXPECT_TRUE(looks(frame(path, 500ms), Qt::white));
}

TEST_F(FfmpegFrameGrabberTest, ADamagedFileOrOneWithoutPicturesGivesNoneQuickly) {
    QTemporaryDir dir;
    QFile junk(dir.filePath(u"junk.mp4"_qs));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(256 * 1024, '\x5a'));
    junk.close();
    // The front of a real video with the rest cut away.
    QFile whole(bands);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(dir.filePath(u"cut.mp4"_qs));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 3));
    cut.close();
    for (const QString& path :
         {junk.fileName(), cut.fileName(), song, dir.path(), dir.filePath(u"missing.mp4"_qs)}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(grabber.jpeg(path, 1000ms, 320, {}).isEmpty()) << path.toStdString();
        EXPECT_LT(clock.elapsed(), FfmpegFrameGrabber::kTimeLimit.count() + 500)
            << path.toStdString();
    }
}

TEST_F(FfmpegFrameGrabberTest, AStoppedWorkerGetsNoFrame) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(grabber.jpeg(bands, 1000ms, 320, stop.get_token()).isEmpty());
}

} // namespace
