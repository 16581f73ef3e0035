/*
 * Runs the prober and the thumbnailer on real files made by ffmpeg and checks sizes, durations,
 * tags, upright turning and the refusal of input that is not media. Suite set-up fills a temporary
 * folder and static path strings; the tests deriving from that fixture read those strings, so none
 * of them may touch a path before set-up has run. Parameterised classes run one test body over a
 * table of named cases. The number and box arithmetic at the end derives from plain googletest
 * bases, since it needs no files.
 */
#include "host/platform/ffmpeg_prober.h"
#include "host/platform/ffmpeg_thumbnailer.h"
#include "host/platform/system_shell_services.h"

#include "support/case_name.h"
#include "support/media_fixtures.h"

#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// The fixture files are made once for the whole suite: ffmpeg runs take most of its time.
class FfmpegMediaTest : public ::testing::Test {
protected:
    // The order matters because later files are built from earlier ones: the landscape clip before
    // its rotated copy, the copy before its reference, the tagged MP3 and the cover before their
    // merge, the full-HD clip before its cut-off head. Derived suites inherit this function, and
    // googletest calls it again for them, so the statics are refilled there.
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        testing_support::MediaFixtures make(folder->path());
        // 834,567 samples at 10 kHz last 83,456.7 ms.
        wav = make.wav(QStringLiteral("exact.wav"), 10000, 834567);
        fullHd = make.videoClip(QStringLiteral("full-hd.mp4"), QSize(1920, 1080), 2.0);
        // Left half red, right half blue, stored landscape and tagged to be shown turned a
        // quarter: upright it is portrait. ffmpeg's own automatic rotation gives the reference.
        const QString landscape = make.make(
            QStringLiteral("landscape.mp4"),
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("color=c=red:s=160x180:d=1"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("color=c=blue:s=160x180:d=1"), QStringLiteral("-filter_complex"),
             QStringLiteral("hstack"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
        // The streams are copied, not encoded again: the stored frames stay 320x180 (two 160x180
        // halves side by side) and only the rotation tag differs. A thumbnailer that ignores the
        // tag would therefore give a landscape picture.
        rotated = make.make(QStringLiteral("rotated.mp4"),
                            {QStringLiteral("-i"), landscape, QStringLiteral("-c"),
                             QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                             QStringLiteral("rotate=90")});
        rotatedReference = make.make(
            QStringLiteral("rotated-upright.png"),
            {QStringLiteral("-i"), rotated, QStringLiteral("-frames:v"), QStringLiteral("1")});
        // PAL 720x576 with 16:15 pixels shows as 768x576 (4:3).
        anamorphic = make.videoClip(QStringLiteral("anamorphic.mkv"), QSize(720, 576), 1.0,
                                    {QStringLiteral("-vf"), QStringLiteral("setsar=16/15")});
        // Track and date hold more than one form of number on purpose of the checks below: "3/12"
        // has to come out as 3 and "2019" as a year, while "1/2" for the disc stays text.
        const QStringList tags{QStringLiteral("title=Song"),        QStringLiteral("artist=Singer"),
                               QStringLiteral("album_artist=Band"), QStringLiteral("album=Record"),
                               QStringLiteral("genre=Jazz"),        QStringLiteral("track=3/12"),
                               QStringLiteral("date=2019"),         QStringLiteral("disc=1/2")};
        // Both files carry the same tags and differ in the last argument, the value that the
        // TaggedMp3 parameter selects by.
        mp3v3 = make.taggedMp3(QStringLiteral("tags-v3.mp3"), tags, 3);
        mp3v4 = make.taggedMp3(QStringLiteral("tags-v4.mp3"), tags, 4);
        const QString cover =
            make.make(QStringLiteral("cover.png"),
                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("color=c=green:s=300x300:d=1"), QStringLiteral("-frames:v"),
                       QStringLiteral("1")});
        // The explicit maps keep the streams of both inputs: the audio of input 0 and the picture
        // of input 1. The picture becomes a video stream marked attached_pic, which is how a cover
        // can be told from a film.
        withCover = make.make(QStringLiteral("cover.mp3"),
                              {QStringLiteral("-i"), mp3v3, QStringLiteral("-i"), cover,
                               QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                               QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("copy"),
                               QStringLiteral("-id3v2_version"), QStringLiteral("3"),
                               QStringLiteral("-disposition:v"), QStringLiteral("attached_pic")});
        text = make.textFile(QStringLiteral("notes.txt"), "Just some words, not a video.\n");
        // A named pipe that nobody writes to. A plain blocking open for reading would wait for a
        // writer, so code that opens it that way hangs the test instead of failing it.
        fifo = folder->filePath(QStringLiteral("pipe.mkv"));
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QFile clip(fullHd);
        clip.open(QIODevice::ReadOnly);
        // Only the first 10,240 bytes are kept, under a name that still ends in .mp4.
        truncated = make.textFile(QStringLiteral("truncated.mp4"), clip.read(10 * 1024));
    }
    // Destroying the QTemporaryDir deletes the folder with its files. The path strings keep their
    // old values until the next set-up replaces them.
    static void TearDownTestSuite() { folder.reset(); }

    // Data that is empty or not a JPEG gives a null image of size 0x0, so the size comparisons in
    // the tests also fail when no thumbnail was made.
    static QImage picture(const QByteArray& jpeg) { return QImage::fromData(jpeg, "JPEG"); }

    // Static because googletest builds a new fixture object for each test, while the files have to
    // outlive those objects.
    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString wav, fullHd, rotated, rotatedReference, anamorphic, mp3v3, mp3v4,
        withCover, text, fifo, truncated;
};

TEST_F(FfmpegMediaTest, AWavOfExactlyKnownLengthProbesItsDurationRoundedDown) {
    ASSERT_FALSE(wav.isEmpty());
    const auto probe = FfmpegProber::probe(wav, {});
    ASSERT_TRUE(probe);
    // Rounding to the nearest millisecond would give 83457, so this value pins the rounding down.
    EXPECT_EQ(probe->duration, 83456);
    // A sound file has no picture, and that is told by empty values, not by zeros.
    EXPECT_FALSE(probe->width);
    EXPECT_FALSE(probe->height);
}

TEST_F(FfmpegMediaTest, AVideoProbesItsFrameSizeAndDuration) {
    const auto probe = FfmpegProber::probe(fullHd, {});
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->width, 1920);
    EXPECT_EQ(probe->height, 1080);
    // The line below dereferences the duration, so a missing one has to end the test here. The
    // size comparisons above need no such guard: an empty optional simply differs from a number.
    ASSERT_TRUE(probe->duration);
    // The length may differ by up to 100 ms from the two seconds asked for, so 1900 to 2100
    // passes.
    EXPECT_NEAR(double(*probe->duration), 2000.0, 100.0);
}

class TaggedMp3 : public FfmpegMediaTest, public ::testing::WithParamInterface<int> {};

TEST_P(TaggedMp3, GivesEveryTagAndNoPictureSize) {
    // The parameter is 3 or 4; the expectations below are the same for both files.
    const QString path = GetParam() == 3 ? mp3v3 : mp3v4;
    const auto probe = FfmpegProber::probe(path, {});
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->title, QStringLiteral("Song"));
    EXPECT_EQ(probe->artist, QStringLiteral("Singer"));
    EXPECT_EQ(probe->albumArtist, QStringLiteral("Band"));
    EXPECT_EQ(probe->album, QStringLiteral("Record"));
    EXPECT_EQ(probe->genre, QStringLiteral("Jazz"));
    EXPECT_EQ(probe->track, 3);
    EXPECT_EQ(probe->year, 2019);
    EXPECT_EQ(probe->disc, QStringLiteral("1/2"));
    EXPECT_TRUE(probe->duration);
    EXPECT_FALSE(probe->width);
    EXPECT_FALSE(probe->height);
}
// The names become V2_3 and V2_4. googletest accepts only letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(Id3, TaggedMp3, ::testing::Values(3, 4),
                         [](const auto& param) { return "V2_" + std::to_string(param.param); });

// A song with a cover must not look like a video to callers that go by the width, yet its cover is
// still wanted as a picture.
TEST_F(FfmpegMediaTest, ACoverPictureGivesNoWidthButServesAsTheThumbnail) {
    ASSERT_FALSE(withCover.isEmpty());
    const auto probe = FfmpegProber::probe(withCover, {});
    ASSERT_TRUE(probe);
    EXPECT_FALSE(probe->width);
    // The 300x300 cover is limited by the box height: 50/300 is smaller than 100/300, so it
    // shrinks to 50x50. The pixel read below is its centre, and the limit of 100 leaves room for
    // JPEG loss, since ffmpeg's "green" has a green value of 128.
    const QImage image = picture(FfmpegThumbnailer::jpeg(withCover, 100, 50, {}));
    EXPECT_EQ(image.size(), QSize(50, 50));
    EXPECT_GT(qGreen(image.pixel(25, 25)), 100);
}

TEST_F(FfmpegMediaTest, ARotatedClipGivesAnUprightThumbnail) {
    const QImage reference(rotatedReference);
    // A size of 180x320 proves that ffmpeg did turn the stored 320x180 frame; without that the
    // reference would be worth nothing.
    ASSERT_EQ(reference.size(), QSize(180, 320));
    const QImage image = picture(FfmpegThumbnailer::jpeg(rotated, 180, 320, {}));
    ASSERT_EQ(image.size(), QSize(180, 320));
    // One point in each half: after the quarter turn the two colours lie above and below row 160.
    // A turn the wrong way would swap red and blue and miss by far more than the 40 allowed for
    // lossy coding.
    for (const QPoint point : {QPoint(90, 40), QPoint(90, 280)}) {
        const QRgb expected = reference.pixel(point);
        const QRgb actual = image.pixel(point);
        EXPECT_NEAR(qRed(actual), qRed(expected), 40) << point.y();
        EXPECT_NEAR(qBlue(actual), qBlue(expected), 40) << point.y();
    }
    // Guards the comparison itself: if the reference had the same colour at both points, a wrongly
    // turned thumbnail could match it too.
    EXPECT_NE(qRed(reference.pixel(90, 40)) > 128, qRed(reference.pixel(90, 280)) > 128);
}

struct BoxCase {
    const char* name;
    // A key and not a path, because the table is built before suite set-up has filled the path
    // strings.
    const char* clip; // "fullHd" or "anamorphic"
    QSize box;
    QSize thumbnail;
    // googletest finds this through argument-dependent lookup and prints the case's name in its
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const BoxCase& value, std::ostream* out) { *out << value.name; }
};

class ThumbnailBox : public FfmpegMediaTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(ThumbnailBox, FitsThePictureInsideTheBoxKeepingItsShownAspect) {
    const BoxCase& c = GetParam();
    // A key other than "fullHd" selects the anamorphic clip, so a new clip needs a branch here as
    // well as a table row.
    const QString& clip = std::string(c.clip) == "fullHd" ? fullHd : anamorphic;
    ASSERT_FALSE(clip.isEmpty());
    EXPECT_EQ(picture(FfmpegThumbnailer::jpeg(clip, c.box.width(), c.box.height(), {})).size(),
              c.thumbnail);
}

// The smaller of the two side ratios decides. For 1920x1080 in 400x400 it is 400/1920, which makes
// the height 225; for the anamorphic clip it is 400/768, which makes it 300. Without the pixel
// stretch, 720x576 would give 400x320. In the last row kMaxSide replaces the asked 100000 and the
// height follows at 9/16 of it.
const BoxCase kBoxes[] = {
    {"TheAskedSize", "fullHd", {400, 225}, {400, 225}},
    {"ASmallerAskedSize", "fullHd", {320, 180}, {320, 180}},
    {"ASquareBoxKeepsTheAspect", "fullHd", {400, 400}, {400, 225}},
    // PAL 720x576 with 16:15 pixels shows as 768x576 (4:3).
    {"NonSquarePixelsAreStretchedFirst", "anamorphic", {400, 400}, {400, 300}},
    {"AnOversizedBoxIsReducedToTheLargestServed",
     "fullHd",
     {100000, 100000},
     {FfmpegThumbnailer::kMaxSide, FfmpegThumbnailer::kMaxSide * 9 / 16}},
};
INSTANTIATE_TEST_SUITE_P(Boxes, ThumbnailBox, ::testing::ValuesIn(kBoxes),
                         testing_support::CaseName{});

// Every container of the library's video extensions, each a 320x180 clip of one second: its
// picture size is probed and it has a thumbnail. MPEG program streams and FLV create their
// streams only while reading, so they need the stream-info read even when the duration is known.
struct ContainerCase {
    const char* name;
    // ffmpeg picks the container from the extension of the output name, so this decides the format
    // and not just the name.
    const char* extension;
    std::vector<const char*> options; // ffmpeg output options
    friend void PrintTo(const ContainerCase& value, std::ostream* out) { *out << value.name; }
};

class Container : public FfmpegMediaTest, public ::testing::WithParamInterface<ContainerCase> {
protected:
    // Makes the clip inside the test that uses it, so one case costs one ffmpeg run. The file
    // lands in the suite's folder and goes away with it.
    static QString clipIn(const ContainerCase& c) {
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc2=size=320x180:rate=25:duration=1")};
        // ffmpeg applies options to the next file named, so these have to follow the input to act
        // on the output.
        for (const char* option : c.options) {
            arguments << QString::fromLatin1(option);
        }
        return testing_support::MediaFixtures(folder->path())
            .make(QStringLiteral("container.") + QString::fromLatin1(c.extension), arguments);
    }
};

// The box is exactly half the clip in both directions, so no rounding enters the expected size.
// The duration only has to be present; its value is not compared.
TEST_P(Container, ProbesThePictureSizeAndHasAThumbnail) {
    const QString clip = clipIn(GetParam());
    ASSERT_FALSE(clip.isEmpty());
    const auto probe = FfmpegProber::probe(clip, {});
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->width, 320);
    EXPECT_EQ(probe->height, 180);
    EXPECT_TRUE(probe->duration);
    EXPECT_EQ(picture(FfmpegThumbnailer::jpeg(clip, 160, 90, {})).size(), QSize(160, 90));
}

// The extensions are distinct, so the cases never overwrite one another's container file. The
// codec in each row is one that its container can carry.
const ContainerCase kContainers[] = {
    {"MpegTransportStream", "ts", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
    {"BluRayTransportStream", "m2ts", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
    {"MpegProgramStream", "mpg", {"-c:v", "mpeg1video"}},
    {"DvdVideoObject", "vob", {"-c:v", "mpeg2video"}},
    {"FlashVideo", "flv", {"-c:v", "flv"}},
    {"Avi", "avi", {"-c:v", "mpeg4"}},
    {"WindowsMedia", "wmv", {"-c:v", "wmv2"}},
    {"ThirdGenerationPartnership", "3gp", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
    {"OggTheora", "ogv", {"-c:v", "libtheora"}},
    {"WebM", "webm", {"-c:v", "libvpx", "-deadline", "realtime"}},
    {"Mp4", "mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
    {"Matroska", "mkv", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
};
INSTANTIATE_TEST_SUITE_P(VideoExtensions, Container, ::testing::ValuesIn(kContainers),
                         testing_support::CaseName{});

// The parameter is a word instead of a path because the values are fixed at registration, before
// the folder exists. The same word serves as the test's name.
class NotMedia : public FfmpegMediaTest, public ::testing::WithParamInterface<const char*> {
protected:
    // "EmptyPath" has no branch of its own: it reaches the last line and gives a null string, as a
    // misspelt word would.
    QString path() const {
        const std::string which = GetParam();
        if (which == "TextFile")
            return text;
        if (which == "Fifo")
            return fifo;
        // Nothing creates this file, so the path lies in an existing folder but leads nowhere.
        if (which == "Missing")
            return folder->filePath(QStringLiteral("missing.mp4"));
        if (which == "Folder")
            return folder->path();
        return QString();
    }
};

TEST_P(NotMedia, ProbesAsNullAndHasNoThumbnail) {
    EXPECT_FALSE(FfmpegProber::probe(path(), {}));
    EXPECT_TRUE(FfmpegThumbnailer::jpeg(path(), 320, 180, {}).isEmpty());
}
INSTANTIATE_TEST_SUITE_P(Cases, NotMedia,
                         ::testing::Values("TextFile", "Fifo", "Missing", "Folder", "EmptyPath"),
                         [](const auto& param) { return std::string(param.param); });

// FFmpeg recognises a playlist by its content, so the .mp4 name alone does not stop it from
// following the segment address inside. Opening a local file must not lead to network traffic.
TEST_F(FfmpegMediaTest, AnHlsPlaylistNamedLikeAVideoMakesNoConnection) {
    QTcpServer listener;
    // No port is given, so the system picks a free one. It is written into the playlist below, and
    // a fetched segment would arrive at this listener.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(listener.serverPort());
    testing_support::MediaFixtures make(folder->path());
    const QString playlist =
        make.textFile(QStringLiteral("playlist.mp4"),
                      "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" + url +
                          "/segment.ts\n#EXT-X-ENDLIST\n");
    EXPECT_FALSE(FfmpegProber::probe(playlist, {}));
    EXPECT_TRUE(FfmpegThumbnailer::jpeg(playlist, 320, 180, {}).isEmpty());
    // A wait of 0 is enough: both calls have returned, and a connection made during them would
    // already be pending.
    EXPECT_FALSE(listener.waitForNewConnection(0));
}

TEST_F(FfmpegMediaTest, TheFirstBytesOfAClipWithoutItsIndexAreNotMedia) {
    // The MP4 index (moov) is written at the end, so the head alone cannot be opened; reading
    // must still stay inside the file's bytes (ASan checks).
    EXPECT_FALSE(FfmpegProber::probe(truncated, {}));
    EXPECT_TRUE(FfmpegThumbnailer::jpeg(truncated, 320, 180, {}).isEmpty());
}

TEST_F(FfmpegMediaTest, AStoppedJobAnswersNothing) {
    std::stop_source stop;
    // The stop comes before the calls, and the clip is one that other tests probe successfully, so
    // the empty answers can only come from the token.
    stop.request_stop();
    EXPECT_FALSE(FfmpegProber::probe(fullHd, stop.get_token()));
    EXPECT_TRUE(FfmpegThumbnailer::jpeg(fullHd, 320, 180, stop.get_token()).isEmpty());
}

TEST_F(FfmpegMediaTest, AParallelProbeKeepsThePathsOrder) {
    SystemShellServices shell;
    // Failing paths sit between good ones, so dropping a failure or answering in order of
    // completion would shift the results.
    const QStringList paths{wav, text, mp3v4, folder->filePath(QStringLiteral("missing.mkv")),
                            fullHd};
    const auto results = shell.probe(paths, {});
    // The indexes below need five entries, so a wrong count has to end the test.
    ASSERT_EQ(results.size(), 5u);
    // An empty result is turned into an empty optional instead of being dereferenced; it then
    // fails the comparison without a crash.
    EXPECT_EQ(results[0] ? results[0]->duration : std::nullopt, 83456);
    EXPECT_FALSE(results[1]);
    EXPECT_EQ(results[2] ? results[2]->title : std::nullopt, QStringLiteral("Song"));
    EXPECT_FALSE(results[3]);
    EXPECT_EQ(results[4] ? results[4]->width : std::nullopt, 1920);
}

struct NumberCase {
    const char* name;
    QString text;
    // Empty means that the text does not start with a usable number.
    std::optional<qint64> number;
    friend void PrintTo(const NumberCase& value, std::ostream* out) { *out << value.name; }
};

class LeadingNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumber, IsRead) {
    EXPECT_EQ(FfmpegProber::leadingNumber(GetParam().text), GetParam().number);
}

// Reading stops at the first character that is not a digit, so "2019-05-01" gives 2019. A sign is
// no digit, which makes "-3" empty. The twenty nines exceed the qint64 maximum of
// 9223372036854775807 and give nothing, not a wrapped or clamped value.
const NumberCase kNumberCases[] = {
    {"TrackOfTotal", QStringLiteral("3/12"), 3},
    {"IsoDate", QStringLiteral("2019-05-01"), 2019},
    {"LeadingZeros", QStringLiteral("007"), 7},
    {"Word", QStringLiteral("three"), std::nullopt},
    {"Empty", QString(), std::nullopt},
    {"Negative", QStringLiteral("-3"), std::nullopt},
    {"TooLarge", QStringLiteral("99999999999999999999"), std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Cases, LeadingNumber, ::testing::ValuesIn(kNumberCases),
                         testing_support::CaseName{});

struct FitCase {
    const char* name;
    QSize picture;
    QSize box;
    QSize fitted;
    friend void PrintTo(const FitCase& value, std::ostream* out) { *out << value.name; }
};

class FitInside : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitInside, KeepsTheAspect) {
    EXPECT_EQ(FfmpegThumbnailer::fitInside(GetParam().picture, GetParam().box), GetParam().fitted);
}

// The tall picture is limited by height: 1080 * 225 / 1920 is 126.56, rounded to 127. A small
// picture is enlarged, here by two. The strip would come to 0.01 pixels high and is held at 1,
// since an image with a zero side cannot exist.
const FitCase kFitCases[] = {
    {"SameAspect", {1920, 1080}, {400, 225}, {400, 225}},
    {"WiderBox", {1920, 1080}, {400, 400}, {400, 225}},
    {"TallerPicture", {1080, 1920}, {400, 225}, {127, 225}},
    {"SmallPictureGrows", {160, 90}, {320, 180}, {320, 180}},
    {"ExtremeStripKeepsOnePixel", {10000, 1}, {100, 100}, {100, 1}},
};
INSTANTIATE_TEST_SUITE_P(Cases, FitInside, ::testing::ValuesIn(kFitCases),
                         testing_support::CaseName{});

} // namespace
