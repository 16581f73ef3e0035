/*
 * Checks how a single asset record is derived from a path, a size, a modification time and probe
 * details, and how a folder record hands out its assets. Two parameterised suites send tables of
 * cases through DesktopAsset::fromDetails and read back the duration or the MIME type, while the
 * plain tests cover the other fields, the URL and the file lookup. The paths are mostly made up,
 * since only the file lookup test needs a real file on disk. Results that come as tasks are run to
 * their end with runTask before they are compared.
 */
#include "app/library/scan/desktop_asset.h"
#include "app/library/scan/desktop_folder.h"

#include "support/case_name.h"
#include "support/run_task.h"
#include "tests/app/library/file_tree.h"

#include <QTemporaryDir>

#include <cstdint>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

using testing_support::runTask;

namespace {

// Test cases print as their name (in test listings and failure messages).
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the case structs. The constraint leaves types without a name member to the default printer.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The key is present even when the value is an invalid QVariant, so the Absent case tests an empty
// value under "duration" rather than a missing key.
ProbeDetails durationDetails(const QVariant& duration) {
    return {{QStringLiteral("duration"), duration}};
}

struct DurationCase {
    const char* name;
    QVariant duration;
    qint64 seconds;
    // Milliseconds as the asset keeps them, before the rounding that gives the seconds.
    qint64 exactMs;
};

class DesktopAssetDurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DesktopAssetDurationTest, RoundsTheDurationToWholeSecondsHalvesAwayFromZero) {
    const auto asset = DesktopAsset::fromDetails(QStringLiteral("/v/a.mp4"), 1, 0,
                                                 durationDetails(GetParam().duration), false);
    EXPECT_EQ(asset->durationSeconds, GetParam().seconds);
    EXPECT_EQ(asset->exactDuration().count(), GetParam().exactMs);
}

// The extremes catch rounding that adds 500 before dividing, which would overflow:
// 9223372036854775807 ms has to give 9223372036854776 s. In FractionDropped, 2500.9 becomes 2500
// ms, and its half second then rounds up to 3. A string counts as no duration, even one that holds
// digits.
const DurationCase kDurationCases[] = {
    {"HalfUp", qlonglong(1500), 2, 1500},
    {"JustBelowHalf", qlonglong(1499), 1, 1499},
    {"Zero", qlonglong(0), 0, 0},
    {"FractionDropped", 2500.9, 3, 2500},
    {"NegativeHalfAwayFromZero", qlonglong(-1500), -2, -1500},
    {"NegativeJustBelowHalf", qlonglong(-1499), -1, -1499},
    {"Largest", std::numeric_limits<qlonglong>::max(), 9223372036854776, INT64_MAX},
    {"Smallest", std::numeric_limits<qlonglong>::min(), -9223372036854776, INT64_MIN},
    {"UnsignedAboveTheRangeIsTheLargest", std::numeric_limits<qulonglong>::max(), 9223372036854776,
     INT64_MAX},
    {"NotANumber", QStringLiteral("1500"), 0, 0},
    {"Absent", QVariant(), 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Durations, DesktopAssetDurationTest, ::testing::ValuesIn(kDurationCases),
                         testing_support::CaseName{});

struct MimeCase {
    const char* name;
    const char* path;
    // Handed to fromDetails as the kind of the asset; the path alone does not set it.
    bool audio;
    const char* mime;
};

class DesktopAssetMimeTest : public ::testing::TestWithParam<MimeCase> {};

TEST_P(DesktopAssetMimeTest, TakesTheMimeTypeFromTheExtension) {
    const auto asset =
        DesktopAsset::fromDetails(QString::fromUtf8(GetParam().path), 1, 0, {}, GetParam().audio);
    EXPECT_EQ(asset->mimeType, QString::fromUtf8(GetParam().mime));
}

// The first case shows that the extension is matched without regard to case. OtherVideo and
// FlacByTheRule expect the kind followed by the extension itself: webm as video gives video/webm,
// flac as audio gives audio/flac.
const MimeCase kMimeCases[] = {
    {"MatroskaInCapitals", "/v/Clip.MKV", false, "video/x-matroska"},
    {"Avi", "/v/a.avi", false, "video/x-msvideo"},
    {"TransportStream", "/v/a.ts", false, "video/mp2t"},
    {"M4v", "/v/a.m4v", false, "video/mp4"},
    {"OtherVideo", "/v/a.webm", false, "video/webm"},
    {"Mp3", "/m/a.mp3", true, "audio/mpeg"},
    {"M4a", "/m/a.m4a", true, "audio/mp4"},
    {"FlacByTheRule", "/m/song.flac", true, "audio/flac"},
};
INSTANTIATE_TEST_SUITE_P(Types, DesktopAssetMimeTest, ::testing::ValuesIn(kMimeCases),
                         testing_support::CaseName{});

// The time is in milliseconds and loses its fraction: 1700000000999 gives 1700000000, where
// rounding would give one more. Both time fields come from this one value. The title is the file
// name even though the details carry a title of their own.
TEST(DesktopAsset, FillsTheAssetFieldsFromTheFoundFile) {
    const ProbeDetails details{{QStringLiteral("width"), qlonglong(1920)},
                               {QStringLiteral("height"), qlonglong(1080)},
                               {QStringLiteral("title"), QStringLiteral("ignored here")}};
    const auto asset = DesktopAsset::fromDetails(QStringLiteral("/home/u/Videos/my clip.mp4"),
                                                 12345, 1700000000999, details, false);
    EXPECT_EQ(asset->id, QStringLiteral("/home/u/Videos/my clip.mp4"));
    EXPECT_EQ(asset->title, QStringLiteral("my clip.mp4"));
    EXPECT_EQ(asset->kind, MediaKind::Video);
    EXPECT_EQ(asset->width, 1920);
    EXPECT_EQ(asset->height, 1080);
    EXPECT_EQ(asset->createdSeconds, 1700000000);
    EXPECT_EQ(asset->modifiedSeconds, 1700000000);
    EXPECT_EQ(asset->relativePath, QStringLiteral("/home/u/Videos/"));
    EXPECT_EQ(asset->size, 12345);
    EXPECT_EQ(asset->details, details);
    EXPECT_EQ(runTask(asset->mediaUrl()), QStringLiteral("file:///home/u/Videos/my%20clip.mp4"));
}

// The folder part keeps its closing slash, so for a file in the root it is "/" and not empty. With
// no details given, the width falls back to 0.
TEST(DesktopAsset, AFileInTheRootFolderHasTheRootAsItsFolder) {
    const auto asset = DesktopAsset::fromDetails(QStringLiteral("/a.mp3"), 1, 0, {}, true);
    EXPECT_EQ(asset->relativePath, QStringLiteral("/"));
    EXPECT_EQ(asset->kind, MediaKind::Audio);
    EXPECT_EQ(asset->width, 0);
}

// Truncation goes towards zero: -1500 ms gives -1, where rounding down would give -2.
TEST(DesktopAsset, AModificationTimeBeforeTheEpochIsTruncatedToWholeSeconds) {
    const auto asset = DesktopAsset::fromDetails(QStringLiteral("/v/a.mp4"), 1, -1500, {}, false);
    EXPECT_EQ(asset->createdSeconds, -1);
}

TEST(DesktopAsset, GivesItsFileOnlyWhileItExists) {
    QTemporaryDir dir;
    const QString path = media_test::makeFile(dir.filePath(QStringLiteral("a.mp4")));
    const auto asset = DesktopAsset::fromDetails(path, 1, 0, {}, false);
    // The disk is looked at when the task runs, not when the asset is made, so one and the same
    // asset first gives its path and then nothing.
    EXPECT_EQ(runTask(asset->file()), path);
    QFile::remove(path);
    EXPECT_EQ(runTask(asset->file()), std::nullopt);
}

// Asset i was modified at 10 - i seconds, so 0.mp4 is the newest and the list is already in
// newest-first order when the folder gets it.
DesktopFolderPtr folderOfTen() {
    QList<DesktopAssetPtr> assets;
    for (int i = 0; i < 10; ++i) {
        assets.append(DesktopAsset::fromDetails(QStringLiteral("/v/Trip/%1.mp4").arg(i), 1,
                                                qint64(10 - i) * 1000, {}, false));
    }
    return DesktopFolder::make(QStringLiteral("/v/Trip"), assets);
}

// The argument of assets() is an upper limit: 1 gives just the first asset, 50 gives the ten there
// are, and 0 gives none.
TEST(DesktopFolder, GivesItsFirstAssetsCountedFromTheStart) {
    const auto folder = folderOfTen();
    EXPECT_EQ(folder->id, QStringLiteral("/v/Trip"));
    EXPECT_EQ(folder->name, QStringLiteral("Trip"));
    EXPECT_EQ(runTask(folder->assetCount()), 10);
    const auto first = runTask(folder->assets(1));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0]->id, QStringLiteral("/v/Trip/0.mp4"));
    EXPECT_EQ(runTask(folder->assets(50)).size(), 10);
    EXPECT_TRUE(runTask(folder->assets(0)).isEmpty());
}

TEST(DesktopFolder, AnEmptyFolderGivesNoAssets) {
    const auto folder = DesktopFolder::make(QStringLiteral("/v/Empty"), {});
    EXPECT_EQ(runTask(folder->assetCount()), 0);
    EXPECT_TRUE(runTask(folder->assets(5)).isEmpty());
}

} // namespace
