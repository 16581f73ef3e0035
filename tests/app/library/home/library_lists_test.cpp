/*
 * Checks the list rules of LibraryLists by calling its functions directly, with no screen or store
 * behind them. Small assets and recent entries go in, and the returned lists, sets and numbers are
 * compared. Rules with limits or several inputs run as tables of named cases, the others as single
 * tests. Nothing is shared between the tests, so their order doesn't matter.
 */
#include "app/library/home/library_lists.h"

#include "support/case_name.h"
#include "tests/app/library/test_assets.h"

#include <gtest/gtest.h>

namespace {

using home_testing::recent;
using home_testing::video;

// Reads item.video without a null check, so it relies on continueWatching() returning only entries
// whose video was found.
QStringList idsOf(const QList<ContinueWatchingItem>& items) {
    QStringList ids;
    for (const ContinueWatchingItem& item : items) {
        ids << item.video->id;
    }
    return ids;
}

// ---- Continue watching: one recent entry against a library of "a" ----

struct ContinueCase {
    const char* name;
    const char* id;
    qint64 pos;
    qint64 dur;
    bool shown;
};

class ContinueWatchingEntry : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(ContinueWatchingEntry, IsShownOnlyBeyondFiveSecondsAndBelow95Percent) {
    const auto index = LibraryLists::assetsById({video(QStringLiteral("a"))});
    const auto& c = GetParam();
    // The index holds only "a", so the id "gone" finds no video and its entry has to drop out.
    const auto items =
        LibraryLists::continueWatching({recent(QString::fromUtf8(c.id), c.pos, c.dur)}, index);
    EXPECT_EQ(items.size(), c.shown ? 1 : 0);
}

// Both limits are exclusive: 95 percent of 100000 is 95000, so 94999 is shown and 95000 is not,
// just as 5001 passes and 5000 does not. The row with duration zero has a position beyond the
// lower limit, so only the missing duration can exclude it.
const ContinueCase kContinue[] = {
    {"Exactly5000msIsLeftOut", "a", 5000, 100000, false},
    {"Just5001msIsShown", "a", 5001, 100000, true},
    {"Exactly95PercentIsLeftOut", "a", 95000, 100000, false},
    {"JustBelow95PercentIsShown", "a", 94999, 100000, true},
    {"DurationZeroIsLeftOut", "a", 60000, 0, false},
    {"AVideoThatIsGoneIsLeftOut", "gone", 60000, 100000, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, ContinueWatchingEntry, ::testing::ValuesIn(kContinue),
                         testing_support::CaseName{});

TEST(ContinueWatching, TwelveQualifyingEntriesShowTheTenNewest) {
    QList<MediaAssetPtr> videos;
    QList<RecentEntry> recents;
    for (int i = 0; i < 12; ++i) {
        const QString id = QStringLiteral("v%1").arg(i);
        videos << video(id);
        // Each entry is 10 percent watched, inside both limits, so only the cap of ten can drop
        // v10 and v11.
        recents << recent(id, 10000, 100000);
    }
    const auto items = LibraryLists::continueWatching(recents, LibraryLists::assetsById(videos));
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(idsOf(items).first(), QStringLiteral("v0"));
    EXPECT_EQ(idsOf(items).last(), QStringLiteral("v9"));
}

TEST(ContinueWatching, KeepsTheRecentsOrderAndTheFraction) {
    const auto index =
        LibraryLists::assetsById({video(QStringLiteral("a")), video(QStringLiteral("b"))});
    // "a" comes twice. Its entry at 1000 ms is too early to qualify, yet it must not use up the
    // id: the later one at 45000 of 60000 still gives 0.75.
    const auto items = LibraryLists::continueWatching({recent(QStringLiteral("b"), 30000, 60000),
                                                       recent(QStringLiteral("a"), 1000, 60000),
                                                       recent(QStringLiteral("a"), 45000, 60000)},
                                                      index);
    EXPECT_EQ(idsOf(items), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_DOUBLE_EQ(items.at(0).fraction, 0.5);
    EXPECT_DOUBLE_EQ(items.at(1).fraction, 0.75);
}

TEST(WatchedFraction, IsClampedAndAbsentWithoutDuration) {
    // 120000 of 60000 would be 2.0 and is cut to 1.0, -10 of 100 is raised to 0.0, and 30 of 120
    // gives 0.25.
    const auto progress = LibraryLists::progressById(
        {recent(QStringLiteral("a"), 120000, 60000), recent(QStringLiteral("b"), 5, 0),
         recent(QStringLiteral("c"), -10, 100), recent(QStringLiteral("d"), 30, 120)});
    EXPECT_DOUBLE_EQ(progress.value(QStringLiteral("a")), 1.0);
    // Asks contains() because value() would answer 0.0 for a missing key too.
    EXPECT_FALSE(progress.contains(QStringLiteral("b")));
    EXPECT_DOUBLE_EQ(progress.value(QStringLiteral("c")), 0.0);
    EXPECT_DOUBLE_EQ(progress.value(QStringLiteral("d")), 0.25);
}

// ---- NEW ----

TEST(NewMark, AVideoCreatedExactlySevenDaysAgoIsNotNew) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000);
    // 604800 seconds are seven days, so "week" lies exactly on the limit and is out, while
    // "justInside" is one second younger.
    const auto ids =
        LibraryLists::newIds({video(QStringLiteral("week"), {}, 1700000000 - 604800),
                              video(QStringLiteral("justInside"), {}, 1700000000 - 604799)},
                             {}, now);
    EXPECT_EQ(ids, QSet<QString>{QStringLiteral("justInside")});
}

TEST(NewMark, AVideoCreatedAnHourAgoAndAlreadyOpenedIsNotNew) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000);
    // "opened" and "fresh" have the same age, so only the recent entry separates them; position
    // and duration zero are enough to count as opened.
    const auto ids = LibraryLists::newIds({video(QStringLiteral("opened"), {}, 1700000000 - 3600),
                                           video(QStringLiteral("fresh"), {}, 1700000000 - 3600),
                                           video(QStringLiteral("undated"))},
                                          {recent(QStringLiteral("opened"), 0, 0)}, now);
    EXPECT_EQ(ids, QSet<QString>{QStringLiteral("fresh")});
}

// ---- search ----

struct MatchCase {
    const char* name;
    const char* search;
    std::optional<const char*> title;
    bool matches;
};

class SearchMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SearchMatch, UsesTheTrimmedLowerCasedText) {
    const auto& c = GetParam();
    // Keeps a missing title missing, instead of passing it to matches() as an empty string.
    const std::optional<QString> title =
        c.title ? std::optional<QString>(QString::fromUtf8(*c.title)) : std::nullopt;
    EXPECT_EQ(LibraryLists::matches(LibraryLists::query(QString::fromUtf8(c.search)), title),
              c.matches);
}

// Blank text trims down to no query, which matches even an absent title.
const MatchCase kMatches[] = {
    {"BlanksAreNoSearch", "   ", "anything", true},
    {"BlanksMatchAnAbsentTitle", " \t ", std::nullopt, true},
    {"AnyLetterCase", "HoLiDay", "Summer holiday.mkv", true},
    {"SurroundingBlanksAreTrimmed", "  day ", "Holiday", true},
    {"NoContainmentNoMatch", "winter", "Summer holiday.mkv", false},
    {"AnAbsentTitleMatchesNoText", "a", std::nullopt, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, SearchMatch, ::testing::ValuesIn(kMatches),
                         testing_support::CaseName{});

TEST(SummarySize, SumsTheKnownSizes) {
    // "b" has no size and "z" is not among the videos, so neither adds anything.
    EXPECT_EQ(LibraryLists::totalSize({video(QStringLiteral("a")), video(QStringLiteral("b"))},
                                      {{QStringLiteral("a"), 1000}, {QStringLiteral("z"), 5}}),
              1000);
}

TEST(CreatedFolders, ACreatedFolderDifferingOnlyInLetterCaseIsNotEmpty) {
    // The second argument's path equals Movies/Trips/ once letter case is ignored, so that folder
    // counts as filled.
    const QStringList empty = LibraryLists::emptyCreatedFolders(
        {QStringLiteral("Movies/Trips/"), QStringLiteral("Movies/New/")},
        {{QStringLiteral("1"), QStringLiteral("movies/trips/")}});
    EXPECT_EQ(empty, QStringList{QStringLiteral("Movies/New/")});
}

} // namespace
