/*
 * Checks the helpers that turn a video's numbers into what the grid and list show, and then the
 * row model that gathers them. The plain functions are driven by tables: each row is one named
 * case, and a single parameterised test compares the result with the row's expectation. The model
 * tests hand over the videos first and the marks afterwards, then read everything back through the
 * model's roles. No view is created, so layout and painting play no part here.
 */
#include "app/library/format_bytes.h"
#include "app/library/grid/video_grid.h"
#include "app/library/grid/video_grid_tile.h"
#include "app/library/grid/video_list_model.h"
#include "app/library/grid/video_list_tile.h"
#include "app/library/grid/video_thumbnail.h"

#include "support/case_name.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both coroutines finish at once with no value, so a video in these tests is described by its
// fields alone.
class TestAsset final : public MediaAsset {
public:
    QCoro::Task<std::optional<QString>> file() const override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return std::nullopt; }
};

// Sets only the id and the kind. Title, width, height, length and date keep their defaults, and
// the tests about missing values depend on that, so a new default here would change what they
// check.
std::shared_ptr<TestAsset> video(const QString& id) {
    auto made = std::make_shared<TestAsset>();
    made->id = id;
    made->kind = MediaKind::Video;
    return made;
}

struct BytesCase {
    const char* name;
    qint64 bytes;
    const char* text;
};

class FormatBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(FormatBytes, GivesTheSizeText) {
    EXPECT_EQ(formatBytes(GetParam().bytes), QString::fromUtf8(GetParam().text));
}

// The rows sit on the edges between units: 1023 is still bytes, 1024 becomes 1.0 KB, and 734003200
// / 1048576 gives 700.0 MB. Terabytes are the last unit, so 1024 of them are not carried over, and
// a negative count is never scaled, whatever its size.
const BytesCase kBytes[] = {
    {"Zero", 0, "0 B"},
    {"JustBelowAKilobyte", 1023, "1023 B"},
    {"OneKilobyte", 1024, "1.0 KB"},
    {"OneAndAHalfKilobytes", 1536, "1.5 KB"},
    {"OneMegabyte", 1048576, "1.0 MB"},
    {"SevenHundredMegabytes", 734003200, "700.0 MB"},
    {"OneGigabyte", 1073741824LL, "1.0 GB"},
    {"OneTerabyte", 1099511627776LL, "1.0 TB"},
    {"OnePebibyteStaysInTerabytes", 1125899906842624LL, "1024.0 TB"},
    {"NegativeStaysInBytes", -5, "-5 B"},
    {"NegativeBeyondAKilobyteStaysInBytes", -4096, "-4096 B"},
};
INSTANTIATE_TEST_SUITE_P(Cases, FormatBytes, ::testing::ValuesIn(kBytes),
                         testing_support::CaseName{});

struct ColumnsCase {
    const char* name;
    double width;
    int columns;
    int expected;
};

class GridColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(GridColumns, FollowTheChoiceOrTheWidth) {
    EXPECT_EQ(VideoGrid::columnsFor(GetParam().width, GetParam().columns), GetParam().expected);
}

// A choice of zero or less means automatic. Those results agree with the width divided by 272 and
// rounded up, held between 1 and 12: 273 needs two columns, 1100 / 272 = 4.04 gives five, and 4000
// would give fifteen but stops at twelve. A positive choice ignores the width.
const ColumnsCase kColumns[] = {
    {"Width1100GivesFive", 1100, 0, 5},
    {"Width200GivesOne", 200, 0, 1},
    {"Width272GivesOne", 272, 0, 1},
    {"Width273GivesTwo", 273, 0, 2},
    {"Width4000GivesTwelveNotFifteen", 4000, 0, 12},
    {"NoWidthGivesOne", 0, 0, 1},
    {"NegativeChoiceIsAutomatic", 1100, -3, 5},
    {"ChosenThreeIsKept", 4000, 3, 3},
    {"ChosenOneIsKept", 4000, 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, GridColumns, ::testing::ValuesIn(kColumns),
                         testing_support::CaseName{});

// How tall a row is beside its text is shown by the home view's grid test; here only how the
// height answers the two inputs.
TEST(GridTile, ALargerTextScaleGivesTallerRowsAndAWiderTileOnlyAddsPicture) {
    EXPECT_GT(VideoGridTile::extentFor(1.5, 272), VideoGridTile::extentFor(1.0, 272));
    for (const double scale : {1.0, 2.0}) {
        // Subtracting two heights at the same text scale cancels the text's share, leaving the
        // 16:9 picture: 128 more pixels of width must add 128 * 9 / 16 = 72 of height. The
        // tolerance only absorbs floating-point rounding.
        EXPECT_NEAR(VideoGridTile::extentFor(scale, 400) - VideoGridTile::extentFor(scale, 272),
                    (400 - 272) * 9.0 / 16.0, 1e-9);
    }
}

TEST(HeroTag, IsThePrefixAColonAndTheId) {
    // The id goes into the tag as it is, with its slashes and its space unescaped.
    EXPECT_EQ(VideoGrid::heroTagFor(QStringLiteral("all"), *video(QStringLiteral("/v/a b.mkv"))),
              QStringLiteral("all:/v/a b.mkv"));
}

struct LengthCase {
    const char* name;
    qint64 seconds;
    const char* text;
};

class LengthBadge : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthBadge, ShowsMinutesAndSecondsAndHoursFromOneHour) {
    EXPECT_EQ(VideoThumbnail::lengthText(GetParam().seconds), QString::fromUtf8(GetParam().text));
}

// Minutes and seconds are padded to two digits, hours are not: 3723 = 3600 + 2 * 60 + 3 reads
// 1:02:03. Without a full hour the hour part is left out, and zero or less gives an empty text.
const LengthCase kLengths[] = {
    {"ZeroHasNoBadge", 0, ""},          {"NegativeHasNoBadge", -4, ""},
    {"FiveMinutesSeven", 307, "05:07"}, {"JustBelowAnHour", 3599, "59:59"},
    {"OneHour", 3600, "1:00:00"},       {"OneHourTwoMinutesThree", 3723, "1:02:03"},
    {"TwelveHours", 43200, "12:00:00"},
};
INSTANTIATE_TEST_SUITE_P(Cases, LengthBadge, ::testing::ValuesIn(kLengths),
                         testing_support::CaseName{});

struct ProgressCase {
    const char* name;
    double progress;
    bool watched;
    double bar;
};

class ProgressMark : public ::testing::TestWithParam<ProgressCase> {};

// The bar is compared only for videos not yet watched, so the bar value in a watched row of the
// table is a filler that nothing reads.
TEST_P(ProgressMark, IsTheTickFrom95PercentElseTheClampedBar) {
    EXPECT_EQ(VideoThumbnail::isWatched(GetParam().progress), GetParam().watched);
    if (!GetParam().watched) {
        EXPECT_DOUBLE_EQ(VideoThumbnail::barFraction(GetParam().progress), GetParam().bar);
    }
}

const ProgressCase kProgress[] = {
    {"NinetyFivePercentIsWatched", 0.95, true, 0}, {"JustBelowShowsTheBar", 0.949, false, 0.949},
    {"AboveOneIsWatched", 1.3, true, 0},           {"NegativeIsAnEmptyBar", -0.2, false, 0},
    {"HalfIsHalfABar", 0.5, false, 0.5},
};
INSTANTIATE_TEST_SUITE_P(Cases, ProgressMark, ::testing::ValuesIn(kProgress),
                         testing_support::CaseName{});

// Noon in the machine's own time zone. The expected texts hold a local calendar day, and noon
// stays well clear of midnight on either side.
qint64 localSeconds(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch();
}

TEST(ListTileDescription, JoinsSizeBytesAndDate) {
    auto v = video(QStringLiteral("a"));
    v->width = 1920;
    v->height = 1080;
    v->createdSeconds = localSeconds(2024, 3, 7);
    EXPECT_EQ(VideoListTile::describe(*v, 734003200),
              QString::fromUtf8("1920×1080 • 700.0 MB • 2024-03-07"));
}

TEST(ListTileDescription, WithoutWidthAndSizeShowsOnlyTheDate) {
    auto v = video(QStringLiteral("a"));
    // Only the height is set: one dimension alone must not produce a size such as 0×1080.
    v->height = 1080;
    v->createdSeconds = localSeconds(2024, 3, 7);
    EXPECT_EQ(VideoListTile::describe(*v, std::nullopt), QStringLiteral("2024-03-07"));
}

TEST(ListTileDescription, WithoutDateShowsSizeAlone) {
    auto v = video(QStringLiteral("a"));
    // Zero bytes is a known size and is shown, unlike nullopt in the test above, which drops that
    // part. With one part left there is no separator either.
    EXPECT_EQ(VideoListTile::describe(*v, 0), QStringLiteral("0 B"));
}

// ---- the rows behind the grid ----

class VideoRows : public ::testing::Test {
protected:
    QVariant role(int row, VideoListModel::Role r) { return model.data(model.index(row), r); }

    VideoListModel model;
};

TEST_F(VideoRows, AVideoWithoutTitleShowsVideoAndNoLengthBadgeForZero) {
    auto v = video(QStringLiteral("a"));
    v->title = QString();
    model.setVideos({v});
    EXPECT_EQ(role(0, VideoListModel::TitleRole).toString(), QStringLiteral("Video"));
    EXPECT_EQ(role(0, VideoListModel::LengthTextRole).toString(), QString());
}

TEST_F(VideoRows, MarksComeFromTheSetsByIdAndMissingOnesAreAbsent) {
    auto a = video(QStringLiteral("a"));
    a->title = QStringLiteral("Alpha");
    a->durationSeconds = 307;
    auto b = video(QStringLiteral("b"));
    model.setVideos({a, b});
    model.setHeroPrefix(QStringLiteral("all"));
    // 0.96 lies past the 0.95 limit, so row 0 must report itself watched, while b has no entry at
    // all.
    model.setProgress({{QStringLiteral("a"), 0.96}});
    model.setNewIds({QStringLiteral("b")});
    model.setSizes({{QStringLiteral("a"), 1536}});
    model.setFavoriteIds({QStringLiteral("a")});
    model.setSelectedIds({QStringLiteral("b")});

    EXPECT_EQ(role(0, VideoListModel::TitleRole).toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(role(0, VideoListModel::LengthTextRole).toString(), QStringLiteral("05:07"));
    EXPECT_TRUE(role(0, VideoListModel::WatchedRole).toBool());
    EXPECT_EQ(role(0, VideoListModel::SizeTextRole).toString(), QStringLiteral("1.5 KB"));
    EXPECT_TRUE(role(0, VideoListModel::FavoriteRole).toBool());
    EXPECT_FALSE(role(0, VideoListModel::IsNewRole).toBool());
    EXPECT_EQ(role(0, VideoListModel::HeroTagRole).toString(), QStringLiteral("all:a"));

    // -1 stands for no stored progress, which keeps it apart from a real progress of 0.
    EXPECT_DOUBLE_EQ(role(1, VideoListModel::ProgressRole).toDouble(), -1.0);
    EXPECT_FALSE(role(1, VideoListModel::WatchedRole).toBool());
    EXPECT_EQ(role(1, VideoListModel::SizeTextRole).toString(), QString());
    EXPECT_TRUE(role(1, VideoListModel::IsNewRole).toBool());
    EXPECT_TRUE(role(1, VideoListModel::SelectedRole).toBool());
    // The key starts with the id; the bare asset made here yields "null" after the colon.
    EXPECT_EQ(role(1, VideoListModel::ThumbnailKeyRole).toString(), QStringLiteral("b:null"));
}

TEST_F(VideoRows, ChangingAMarkUpdatesRowsInPlaceWithoutAReset) {
    model.setVideos({video(QStringLiteral("a")), video(QStringLiteral("b"))});
    int resets = 0;
    int changes = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                         // One signal covers both rows although only the first changes its mark,
                         // and it names just the selected role, so a view can leave the other
                         // roles alone.
                         ++changes;
                         EXPECT_EQ(from.row(), 0);
                         EXPECT_EQ(to.row(), 1);
                         EXPECT_EQ(roles, QList<int>{VideoListModel::SelectedRole});
                     });
    model.setSelectedIds({QStringLiteral("a")});
    // Setting an equal set again must stay silent, which is why the count below is 1 and not 2.
    model.setSelectedIds({QStringLiteral("a")});
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(changes, 1);
}

} // namespace
