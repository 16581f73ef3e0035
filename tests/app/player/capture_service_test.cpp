// What the player saves, alone: the name stamp of a picture or clip (the forbidden characters,
// an empty title, hours past 99), the image of libmpv's raw screenshot answer, and new files that
// never replace an existing one and leave nothing behind when they fail.

#include "app/platform/new_file_writer.h"
#include "app/player/capture_service.h"

#include "support/case_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Feeds plain values to the saving code, with no player running. Rows of titles and positions go
// through the stamp function, hand-built answer maps go through the image conversion, and the file
// writer works in temporary folders. The file tests read names and contents back from disk, so a
// leftover or overwritten file shows even when the returned path looks right.
struct StampCase {
    const char* name;
    QString title;
    std::chrono::milliseconds position;
    QString stamp;
};

class Stamps : public ::testing::TestWithParam<StampCase> {};

// The position is cut to whole seconds, not rounded: 3723900 ms is 3723.9 s, so 01-02-03. Hours
// have at least two digits and may take more, and a title left blank once its extension is off
// counts as empty.
TEST_P(Stamps, NameTheSavedFile) {
    EXPECT_EQ(CaptureService::stamp(GetParam().title, GetParam().position), GetParam().stamp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stamps,
    ::testing::Values(
        StampCase{"TitleWithoutItsExtension", u"Holiday.mkv"_qs, 3723900ms, u"Holiday 01-02-03"_qs},
        StampCase{"LastPathSegment", u"/films/2024/Holiday.mkv"_qs, 5250ms, u"Holiday 00-00-05"_qs},
        StampCase{"OnlyTheLastExtension", u"a.b.mp4"_qs, 0ms, u"a.b 00-00-00"_qs},
        StampCase{"ForbiddenCharacters", u"??"_qs, 0ms, u"__ 00-00-00"_qs},
        StampCase{"EveryForbiddenCharacter", u"a\\b:c*d\"e<f>g|h.mp4"_qs, 61000ms,
                  u"a_b_c_d_e_f_g_h 00-01-01"_qs},
        StampCase{"EmptyTitle", QString(), 0ms, u"video 00-00-00"_qs},
        StampCase{"BlankTitle", u"   .mp4"_qs, 0ms, u"video 00-00-00"_qs},
        StampCase{"HundredHours", u"Long.mp4"_qs, 360000000ms, u"Long 100-00-00"_qs}),
    testing_support::CaseName{});

QVariantMap rawScreenshot(int width, int height, int stride, const char* format, QByteArray data) {
    return {{u"w"_qs, width},
            {u"h"_qs, height},
            {u"stride"_qs, stride},
            {u"format"_qs, QString::fromLatin1(format)},
            {u"data"_qs, data}};
}

TEST(CaptureImage, IsTheRawScreenshotsPixels) {
    // Two pixels a row, padded to 12 bytes: red then blue, in bgr0.
    QByteArray data;
    // The padding is not zero: a reader stepping by 2 x 4 = 8 bytes instead of the stride of 12
    // would take abcdef01 for pixel (0, 1), where red is expected.
    for (int row = 0; row < 2; ++row) {
        data.append(QByteArray::fromHex("0000ff00ff000000abcdef01"));
    }
    const QImage image = CaptureService::imageOf(rawScreenshot(2, 2, 12, "bgr0", data));
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixelColor(0, 1), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::blue));
    // QByteArray shares its bytes and the answer map is already gone, so this drops the test's
    // last hold on them. An image that only pointed at the bytes would now read freed memory.
    data.clear();
    EXPECT_TRUE(image.pixelColor(0, 0) == QColor(Qt::red)) << "the image owns a copy";
}

TEST(CaptureImage, IsNullForAnAnswerThatIsNotAPicture) {
    // 64 bytes are exactly 4 rows of 16, so each map below has one fault: an unsupported format, a
    // stride of 8 where 4 pixels need 16, 5 rows needing 80 bytes, or a width of 0. The other
    // values would fit.
    const QByteArray bytes(64, '\0');
    EXPECT_TRUE(CaptureService::imageOf(QVariant()).isNull());
    EXPECT_TRUE(CaptureService::imageOf(rawScreenshot(2, 2, 8, "yuv420p", bytes)).isNull());
    EXPECT_TRUE(CaptureService::imageOf(rawScreenshot(4, 4, 8, "bgr0", bytes)).isNull())
        << "a stride shorter than a row";
    EXPECT_TRUE(CaptureService::imageOf(rawScreenshot(4, 5, 16, "bgr0", bytes)).isNull())
        << "fewer bytes than rows";
    EXPECT_TRUE(CaptureService::imageOf(rawScreenshot(0, 4, 16, "bgr0", bytes)).isNull());
}

// Hidden files are listed too, so a leftover dot-file breaks the comparison. Sorting by name gives
// the expected lists a fixed order.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(NewFiles, NeverReplaceAnExistingFileAndLeaveNoTemporaryBehind) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Pictures/Vexalune"_qs);
    const std::optional<QString> first =
        NewFileWriter::write(folder, u"Holiday 00-00-05"_qs, u".jpg"_qs, "one");
    const std::optional<QString> second =
        NewFileWriter::write(folder, u"Holiday 00-00-05"_qs, u".jpg"_qs, "two");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, QDir(folder).filePath(u"Holiday 00-00-05.jpg"_qs));
    EXPECT_EQ(*second, QDir(folder).filePath(u"Holiday 00-00-05 (2).jpg"_qs));
    EXPECT_EQ(contentOf(*first), "one") << "the first file is kept as it was";
    EXPECT_EQ(contentOf(*second), "two");
    // The numbered name comes first because the space before (2) sorts ahead of the dot of .jpg.
    EXPECT_EQ(entries(folder),
              (QStringList{u"Holiday 00-00-05 (2).jpg"_qs, u"Holiday 00-00-05.jpg"_qs}));
}

TEST(NewFiles, AFolderThatCannotBeMadeGivesNoneAndLeavesNothing) {
    QTemporaryDir dir;
    // A plain file takes the name of the parent folder, so no folder can be made beneath it.
    QFile blocker(dir.filePath(u"Pictures"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(NewFileWriter::write(dir.filePath(u"Pictures/Vexalune"_qs), u"x"_qs, u".jpg"_qs, "x"),
              std::nullopt);
    EXPECT_EQ(entries(dir.path()), QStringList{u"Pictures"_qs});
}

TEST(NewFiles, AFinishedFileIsPlacedUnderTheFirstFreeName) {
    QTemporaryDir dir;
    ASSERT_TRUE(NewFileWriter::write(dir.path(), u"clip"_qs, u".mp4"_qs, "old"));
    const std::optional<QString> temporary = NewFileWriter::temporaryIn(dir.path(), u".mp4"_qs);
    ASSERT_TRUE(temporary);
    QFile file(*temporary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    file.close();
    const std::optional<QString> placed =
        NewFileWriter::place(*temporary, dir.path(), u"clip"_qs, u".mp4"_qs);
    ASSERT_TRUE(placed);
    EXPECT_EQ(QFileInfo(*placed).fileName(), u"clip (2).mp4"_qs);
    EXPECT_EQ(contentOf(dir.filePath(u"clip.mp4"_qs)), "old");
    // Two names and no third: placing moves the temporary file to its new name rather than copying
    // it.
    EXPECT_EQ(entries(dir.path()), (QStringList{u"clip (2).mp4"_qs, u"clip.mp4"_qs}));
}

} // namespace
