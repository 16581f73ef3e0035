/*
 * Checks the list of recently opened videos that RecentStore keeps newest first. The fixture fills
 * it with entries one second apart, then tests reopen, update, rename or remove some and read the
 * list back through all() or progressFor(). Reopening moves an entry to the front, while progress
 * and name changes leave it in place. The closing groups cover the JSON form of one RecentEntry,
 * both the defaults for unreadable members and the exact text written.
 */
#include "app/library/stores/recent_store.h"
#include "app/stores/preference_keys.h"

#include "store_test.h"

#include "support/case_name.h"

namespace store_test {
namespace {

class RecentStoreTest : public StoreTest {
protected:
    // Records v1 … vN, one second apart, so vN is the newest.
    void recordMany(int count) {
        for (int i = 1; i <= count; ++i) {
            advance(1s);
            run(RecentStore::recordOpened(id(i), QStringLiteral("Video %1").arg(i)));
        }
    }
    static QString id(int n) { return QStringLiteral("v%1").arg(n); }
};

TEST_F(RecentStoreTest, ReopeningTheFifthEntryMovesItToTheFrontWithItsPositionAndANewTime) {
    // The list now runs v8, v7, v6, v5, v4 and so on, which makes v4 the fifth entry.
    recordMany(8);
    run(RecentStore::updateProgress(id(4), 61000, 120000));
    // Separates the reopening from the first recording, so the time check below would catch a time
    // that was not renewed.
    advance(1h);
    run(RecentStore::recordOpened(id(4), QStringLiteral("Renamed")));

    const QList<RecentEntry> all = RecentStore::all();
    // Still eight: the old v4 entry was moved, not joined by a second one.
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all[0].assetId, id(4));
    EXPECT_EQ(all[0].name, QStringLiteral("Renamed"));
    EXPECT_EQ(all[0].pos, 61000);
    EXPECT_EQ(all[0].dur, 120000);
    EXPECT_EQ(all[0].time.toMSecsSinceEpoch(), nowMs());
    EXPECT_EQ(all[1].assetId, id(8));
}

TEST_F(RecentStoreTest, ProgressAndRenameKeepTheOtherMembers) {
    recordMany(2);
    // A copy taken before the changes. The dereference relies on recordMany() having stored v1,
    // since progressFor() yields an empty optional for an unknown id.
    const RecentEntry before = *RecentStore::progressFor(id(1));
    run(RecentStore::updateProgress(id(1), 5000, 9000));
    run(RecentStore::rename(id(1), QStringLiteral("New name")));
    RecentEntry expected = before;
    expected.pos = 5000;
    expected.dur = 9000;
    expected.name = QStringLiteral("New name");
    // v1 was recorded a second before the current time, so equality also shows that neither change
    // refreshed its time.
    EXPECT_EQ(RecentStore::progressFor(id(1)), expected);
    EXPECT_EQ(RecentStore::all()[0].assetId, id(2));
}

// Shares its name with a struct in playlist_store_test.cpp. The unnamed namespace keeps the two
// types apart as long as the files are compiled separately.
struct UnknownIdCase {
    const char* name;
    // Takes no store argument because RecentStore is called through static functions.
    std::function<QCoro::Task<void>()> change;
    int commits;
};

class RecentUnknownId : public RecentStoreTest,
                        public ::testing::WithParamInterface<UnknownIdCase> {};

TEST_P(RecentUnknownId, ChangesNothingAndWritesOnlyForRemoveAll) {
    recordMany(3);
    const auto text = prefs().getString(PreferenceKeys::recentOpened);
    // Counting starts after recordMany(), whose own writes would otherwise be included.
    countCommits();
    run(GetParam().change());
    EXPECT_EQ(commits(), GetParam().commits);
    EXPECT_EQ(prefs().getString(PreferenceKeys::recentOpened), text);
}

// The changes to a single entry skip the write when the id is unknown, while removeAll() writes
// the filtered list regardless, so one commit with identical text is expected.
INSTANTIATE_TEST_SUITE_P(
    Changes, RecentUnknownId,
    ::testing::Values(
        UnknownIdCase{"UpdateProgressWritesNothing",
                      [] { return RecentStore::updateProgress(QStringLiteral("x"), 1, 2); }, 0},
        UnknownIdCase{"RenameWritesNothing",
                      [] { return RecentStore::rename(QStringLiteral("x"), QStringLiteral("y")); },
                      0},
        UnknownIdCase{"RemoveAllStillWritesTheUnchangedList",
                      [] { return RecentStore::removeAll({QStringLiteral("x")}); }, 1}),
    testing_support::CaseName{});

TEST_F(RecentStoreTest, RemoveAllDropsEveryEntryOfTheIds) {
    recordMany(4);
    // From v4, v3, v2, v1 this leaves v4 and v2; the single remove() then takes v4.
    run(RecentStore::removeAll({id(1), id(3)}));
    run(RecentStore::remove(id(4)));
    const QList<RecentEntry> all = RecentStore::all();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].assetId, id(2));
}

TEST_F(RecentStoreTest, AnEntryStoredTwiceIsRemovedEverywhereWhenReopened) {
    // Written as raw text to get "a" into the list twice. The missing members read as empty or
    // zero.
    setText(PreferenceKeys::recentOpened, R"([{"id":"a","pos":1},{"id":"b"},{"id":"a","pos":2}])");
    run(RecentStore::recordOpened(QStringLiteral("a"), QStringLiteral("A")));
    const QList<RecentEntry> all = RecentStore::all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].pos, 1); // the first one's position is the one kept
    EXPECT_EQ(all[1].assetId, QStringLiteral("b"));
}

// Expected is nullopt where the value gives no entry at all; lossy tells whether a member was
// present but unreadable.
struct EntryCase {
    const char* name;
    const char* json;
    std::optional<RecentEntry> expected;
    bool lossy;
};

// Time is in milliseconds since the epoch, so 0 stands for the epoch itself, which is also what a
// missing time reads as.
RecentEntry entry(const char* id, const char* name, qint64 time, qint64 pos, qint64 dur) {
    return RecentEntry{QString::fromUtf8(id), QString::fromUtf8(name),
                       QDateTime::fromMSecsSinceEpoch(time), pos, dur};
}

class RecentEntryFromJson : public ::testing::TestWithParam<EntryCase> {};

TEST_P(RecentEntryFromJson, ReadsTheMembersAndFlagsWhatItCouldNotRead) {
    bool lossy = false;
    const auto decoded = RecentEntry::fromJson(Json::parse(GetParam().json), &lossy);
    EXPECT_EQ(decoded, GetParam().expected);
    EXPECT_EQ(lossy, GetParam().lossy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecentEntryFromJson,
    ::testing::Values(EntryCase{"AllMembers", R"({"id":"a","name":"A","time":7,"pos":8,"dur":9})",
                                entry("a", "A", 7, 8, 9), false},
                      EntryCase{"OnlyIdTheRestZero", R"({"id":"a"})", entry("a", "", 0, 0, 0),
                                false},
                      EntryCase{"NoIdIsSkipped", R"({"name":"A"})", std::nullopt, false},
                      EntryCase{"IdNotTextIsSkipped", R"({"id":5})", std::nullopt, false},
                      EntryCase{"NotAnObjectIsSkipped", R"("a")", std::nullopt, false},
                      EntryCase{"PositionAsTextReadsZero", R"({"id":"a","pos":"8","dur":9})",
                                entry("a", "", 0, 0, 9), true},
                      EntryCase{"FractionIsNotAnInteger", R"({"id":"a","dur":9.5})",
                                entry("a", "", 0, 0, 0), true},
                      EntryCase{"NameNotTextReadsEmpty", R"({"id":"a","name":[1]})",
                                entry("a", "", 0, 0, 0), true},
                      EntryCase{"TimeBeyondADateTime", R"({"id":"a","time":8640000000000001})",
                                entry("a", "", 0, 0, 0), true}),
    testing_support::CaseName{});

TEST(RecentEntryToJson, WritesAllFiveMembersWithTheTimeInWholeMilliseconds) {
    const RecentEntry recent{QStringLiteral("a"), QStringLiteral("A"),
                             QDateTime::fromMSecsSinceEpoch(1234), 5, 6};
    // Compares the text itself, so member order counts and the time must appear as the plain
    // number 1234.
    EXPECT_EQ(recent.toJson().dump(), R"({"id":"a","name":"A","time":1234,"pos":5,"dur":6})");
}

} // namespace
} // namespace store_test
