// The music stores and options: their rules, the forms they store (read back raw from the
// database file), what they make of values they cannot read, and that such a value is kept
// aside by the write that replaces it.

#include "app/music/music_favorites_store.h"
#include "app/music/music_play_count_store.h"
#include "app/music/music_prefs.h"
#include "app/music/music_recent_store.h"
#include "app/music/music_replay_gain.h"
#include "app/music/music_resume_store.h"
#include "app/music/music_session_store.h"
#include "app/stores/preference_keys.h"

#include "../stores/store_test.h"
#include "music_store_test_base.h"
#include "qt_print.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <functional>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using store_test::Json;

using MusicStoreTest = MusicStoreTestBase;

// ---- long-song positions ----

TEST_F(MusicStoreTest, ResumeKeepsPositionsThirtySecondsFromEitherEnd) {
    // The outcome expected when a song that already has a position is noted again at this one.
    struct Note {
        QString id;
        std::chrono::microseconds position;
        bool kept;
    };
    // 25 minutes is 1,500,000 ms, so with 30 s kept free at the end the last position that counts
    // is 1,470,000 ms. One millisecond more, 1,470,001, is already too close.
    const std::chrono::microseconds duration = 25min;
    const Note notes[] = {
        {u"at29s"_s, 29s, false},
        {u"at30s"_s, 30s, true},
        {u"atEndEdge"_s, duration - 30s, true},
        {u"pastEndEdge"_s, duration - 30s + 1ms, false},
        {u"negative"_s, -5s, false},
    };
    for (const Note& note : notes) {
        // Puts a position from mid-song in place first, so the second note has something to
        // remove. Without it a rejected position and a forgotten one would look alike, and the
        // false rows would pass even if the old position stayed.
        MusicResumeStore::note(note.id, 10min, duration);
        MusicResumeStore::note(note.id, note.position, duration);
        // A song with no kept position reads as 0 ms. The cast is needed because the table holds
        // microseconds and the store answers in milliseconds.
        const auto expected =
            note.kept ? std::chrono::duration_cast<std::chrono::milliseconds>(note.position) : 0ms;
        EXPECT_EQ(MusicResumeStore::positionOf(note.id), expected) << note.id.toStdString();
    }
    // A song shorter than a minute never keeps one.
    MusicResumeStore::note(u"short"_s, 30s, 50s);
    // 30 s is far enough from the start, but 50 s - 30 s leaves only 20 s to the end. Below 60 s
    // no position can satisfy both limits.
    EXPECT_EQ(MusicResumeStore::positionOf(u"short"_s), 0ms);
    // The rejected songs leave no member behind, not even a zero. The kept positions are stored as
    // whole milliseconds: 25 * 60,000 - 30,000 = 1,470,000.
    EXPECT_EQ(stored(PreferenceKeys::longSongPositions),
              (Json{{"at30s", 30000}, {"atEndEdge", 1470000}}));
}

TEST_F(MusicStoreTest, ResumeDropsTheSongNotedLongestAgoAtTheTwoHundredAndFirst) {
    // Fills the store exactly to its limit with songs 0 to 199, so nothing has been dropped yet.
    for (int i = 0; i < 200; ++i) {
        MusicResumeStore::note(QString::number(i), 60s, 30min);
    }
    // Noting song 0 again makes it the newest, so song 1 is the oldest now.
    MusicResumeStore::note(u"0"_s, 90s, 30min);
    // The 201st song, which pushes out one older one.
    MusicResumeStore::note(u"200"_s, 60s, 30min);
    EXPECT_EQ(MusicResumeStore::positionOf(u"1"_s), 0ms);
    EXPECT_EQ(MusicResumeStore::positionOf(u"0"_s), 90s);
    // The order of the members is the order of noting, oldest first, and the checks below rely on
    // Json keeping it. After the two notes above it runs 2, 3, ... 199, 0, 200. If a repeated song
    // kept its old place, 0 would come first.
    const Json object = stored(PreferenceKeys::longSongPositions);
    ASSERT_EQ(object.size(), 200u);
    EXPECT_EQ(object.begin().key(), "2");
    EXPECT_EQ((--object.end()).key(), "200");
}

TEST_F(MusicStoreTest, ResumeWritesNothingForAnEdgePositionOfAnUnknownSong) {
    MusicResumeStore::note(u"a"_s, 60s, 30min);
    // Counting starts after the first note, so the write that stored "a" is not included.
    countCommits();
    // 10 s is too close to the start to be kept, and "b" has no older position to remove, so the
    // stored value would not change and no commit is spent on it.
    MusicResumeStore::note(u"b"_s, 10s, 30min);
    EXPECT_EQ(commits(), 0);
    // The same position for a known song does cost a write, since it removes the 60 s stored
    // above.
    MusicResumeStore::note(u"a"_s, 10s, 30min);
    EXPECT_EQ(commits(), 1);
    MusicResumeStore::removeAll({u"a"_s});
    // Once the last song is gone the key still holds an empty object; it is not removed.
    EXPECT_EQ(stored(PreferenceKeys::longSongPositions), Json::object());
}

// ---- recent songs, play counts, favourites ----

TEST_F(MusicStoreTest, RecentMovesARepeatToTheFrontAndKeepsTheNewestHundred) {
    // Leaves the list full and newest first: 99, 98, ... 0.
    for (int i = 0; i < 100; ++i) {
        MusicRecentStore::record(QString::number(i));
    }
    // "50" is taken out of the middle and put in front, so the list still has 100 entries and
    // nothing falls off.
    EXPECT_EQ(MusicRecentStore::record(u"50"_s).mid(0, 3),
              (QStringList{u"50"_s, u"99"_s, u"98"_s}));
    // A new id makes 101 entries, so the one at the end is cut.
    const QStringList ids = MusicRecentStore::record(u"new"_s);
    EXPECT_EQ(ids.size(), 100);
    EXPECT_EQ(ids.first(), u"new"_s);
    EXPECT_EQ(ids.last(), u"1"_s); // "0" fell off the end
    EXPECT_EQ(ids.count(u"50"_s), 1);
    MusicRecentStore::removeAll({u"new"_s, u"50"_s});
    EXPECT_EQ(MusicRecentStore::all().mid(0, 2), (QStringList{u"99"_s, u"98"_s}));
}

TEST_F(MusicStoreTest, PlayCountsSkipWrongTypedMembersAndCountOnFromTheStoredValue) {
    // "b" is a text and "c" a fraction, so both are skipped. "d" is kept although it is negative:
    // only the type decides, not the range.
    setText(PreferenceKeys::songPlayCounts, R"({"a":2,"b":"3","c":1.5,"d":-1,"e":1})");
    EXPECT_EQ(MusicPlayCountStore::all(),
              (MusicPlayCountStore::Counts{{u"a"_s, 2}, {u"d"_s, -1}, {u"e"_s, 1}}));
    // Counts on from the stored 2, while an id with no count starts at 1.
    EXPECT_EQ(MusicPlayCountStore::record(u"a"_s).value(u"a"_s), 3);
    EXPECT_EQ(MusicPlayCountStore::record(u"new"_s).value(u"new"_s), 1);
    MusicPlayCountStore::removeAll({u"e"_s});
    // A write stores only what could be read, so "b" and "c" are gone from the stored value, along
    // with the removed "e".
    EXPECT_EQ(stored(PreferenceKeys::songPlayCounts), (Json{{"a", 3}, {"d", -1}, {"new", 1}}));
}

TEST_F(MusicStoreTest, PlayCountAtTheLimitStaysThere) {
    // This is the largest qint64. One more play would overflow, so the count has to stop here
    // instead of wrapping to a negative number.
    setText(PreferenceKeys::songPlayCounts, R"({"a":9223372036854775807})");
    EXPECT_EQ(MusicPlayCountStore::record(u"a"_s).value(u"a"_s),
              std::numeric_limits<qint64>::max());
}

TEST_F(MusicStoreTest, FavoritesToggleInTheOrderTheyWereAdded) {
    // toggle returns the new state: true when the id was added, false when it was taken out.
    EXPECT_TRUE(MusicFavoritesStore::toggle(u"b"_s));
    EXPECT_TRUE(MusicFavoritesStore::toggle(u"a"_s));
    EXPECT_TRUE(MusicFavoritesStore::toggle(u"c"_s));
    EXPECT_FALSE(MusicFavoritesStore::toggle(u"a"_s));
    EXPECT_EQ(MusicFavoritesStore::all(), (QStringList{u"b"_s, u"c"_s}));
    // An id that is not a favourite, such as "x", may be in the list to remove and changes
    // nothing.
    MusicFavoritesStore::removeAll({u"b"_s, u"x"_s});
    EXPECT_EQ(MusicFavoritesStore::all(), (QStringList{u"c"_s}));
}

// ---- the session ----

TEST_F(MusicStoreTest, SessionReadsBackItsQueueIndexAndWholeMilliseconds) {
    EXPECT_EQ(MusicSessionStore::load(), std::nullopt);
    // The same song may be queued twice, so the index, not the id, tells which one is current: 2
    // is the second "a".
    MusicSessionStore::saveQueue({u"a"_s, u"b"_s, u"a"_s}, 2);
    // No position has been saved yet, and the session loads with zero instead of failing.
    EXPECT_EQ(MusicSessionStore::load(), (MusicSession{{u"a"_s, u"b"_s, u"a"_s}, 2, 0ms}));
    // The part below a millisecond is cut off, not rounded: 61,999,999 µs gives 61,999 ms, not
    // 62,000.
    MusicSessionStore::savePosition(std::chrono::microseconds(61'999'999));
    EXPECT_EQ(MusicSessionStore::load()->position, 61999ms);
    MusicSessionStore::clear();
    EXPECT_EQ(MusicSessionStore::load(), std::nullopt);
    // Queue and position are stored under separate keys, and clear has to remove both.
    EXPECT_FALSE(prefs().contains(PreferenceKeys::musicSession));
    EXPECT_FALSE(prefs().contains(PreferenceKeys::musicSessionPosition));
}

struct SessionCase {
    const char* name;
    const char* stored;
};

class UnreadableSession : public MusicStoreTest,
                          public ::testing::WithParamInterface<SessionCase> {};

TEST_P(UnreadableSession, IsNoSession) {
    // The text goes in directly, because these forms have to reach load without passing through
    // saveQueue.
    setText(PreferenceKeys::musicSession, GetParam().stored);
    EXPECT_EQ(MusicSessionStore::load(), std::nullopt);
}

// The index must be a whole number from 0 to the count minus 1, so 2 is out of range for two ids,
// and 1.0 is refused for its type though its value would fit. One wrong id rejects the whole
// queue, unlike the play counts, which skip bad members: dropping an id would shift the songs the
// index points at.
const SessionCase kSessions[] = {
    {"IndexEqualToTheCount", R"({"ids":["a","b"],"index":2})"},
    {"NegativeIndex", R"({"ids":["a"],"index":-1})"},
    {"FractionalIndex", R"({"ids":["a","b"],"index":1.0})"},
    {"NoIds", R"({"index":0})"},
    {"IdsNotAList", R"({"ids":"a","index":0})"},
    {"AnIdNotAText", R"({"ids":["a",5],"index":0})"},
    {"EmptyQueue", R"({"ids":[],"index":0})"},
    {"NotAnObject", R"([["a"],0])"},
    {"NotJson", R"({"ids":["a"],)"},
};
INSTANTIATE_TEST_SUITE_P(Values, UnreadableSession, ::testing::ValuesIn(kSessions),
                         testing_support::CaseName{});

TEST_F(MusicStoreTest, SessionPositionOfAnotherTypeOrBelowZeroIsZero) {
    // load needs a readable queue to return a session at all, and the checks below dereference its
    // result.
    MusicSessionStore::saveQueue({u"a"_s}, 0);
    // A text is not converted even when it holds digits. Only the position falls back to zero; the
    // queue still loads.
    ASSERT_TRUE(prefs().setString(PreferenceKeys::musicSessionPosition, u"5000"_s));
    EXPECT_EQ(MusicSessionStore::load()->position, 0ms);
    ASSERT_TRUE(prefs().setInt(PreferenceKeys::musicSessionPosition, -20));
    EXPECT_EQ(MusicSessionStore::load()->position, 0ms);
}

// ---- options ----

TEST_F(MusicStoreTest, OptionsHaveTheirDefaultsAndReadBackWhatWasSet) {
    // Nothing is stored yet, so these are the values that stand for a missing key.
    EXPECT_TRUE(MusicPrefs::fade());
    EXPECT_FALSE(MusicPrefs::splitArtists());
    EXPECT_TRUE(MusicPrefs::hideRecordings());
    EXPECT_TRUE(MusicPrefs::hideShort());
    EXPECT_EQ(MusicPrefs::sort(), MusicSort::titleAZ);
    EXPECT_FALSE(MusicReplayGain::enabled());
    EXPECT_TRUE(MusicPrefs::excludedFolders().isEmpty());

    // Each option is set to something other than its default, so a setter that stored nothing
    // would fail the checks below.
    MusicPrefs::setFade(false);
    MusicPrefs::setSplitArtists(true);
    MusicPrefs::setHideRecordings(false);
    MusicPrefs::setHideShort(false);
    MusicPrefs::setSort(MusicSort::durationShortest);
    MusicReplayGain::set(true);
    MusicPrefs::setExcludedFolders({u"/b/"_s, u"/a/"_s});
    EXPECT_FALSE(MusicPrefs::fade());
    EXPECT_TRUE(MusicPrefs::splitArtists());
    EXPECT_FALSE(MusicPrefs::hideRecordings());
    EXPECT_FALSE(MusicPrefs::hideShort());
    EXPECT_EQ(MusicPrefs::sort(), MusicSort::durationShortest);
    EXPECT_TRUE(MusicReplayGain::enabled());
    EXPECT_EQ(MusicPrefs::excludedFolders(), (QSet<QString>{u"/a/"_s, u"/b/"_s}));
}

TEST_F(MusicStoreTest, AnUnknownOrWrongTypedSortReadsAsTitleAZ) {
    ASSERT_TRUE(prefs().setString(PreferenceKeys::musicSort, u"size"_s));
    EXPECT_EQ(MusicPrefs::sort(), MusicSort::titleAZ);
    // The sort is stored by name, so a number is not taken as a position in the enum.
    ASSERT_TRUE(prefs().setInt(PreferenceKeys::musicSort, 4));
    EXPECT_EQ(MusicPrefs::sort(), MusicSort::titleAZ);
    // The text "false" is not read as a boolean, so the option stays at its default, true.
    ASSERT_TRUE(prefs().setString(PreferenceKeys::musicHideShort, u"false"_s));
    EXPECT_TRUE(MusicPrefs::hideShort());
}

// ---- stored forms ----

TEST_F(MusicStoreTest, EveryKeyIsStoredInItsDocumentedForm) {
    // The ids differ from store to store, so a value written under another store's key would show
    // up below.
    MusicSessionStore::saveQueue({u"s1"_s, u"s2"_s}, 1);
    MusicSessionStore::savePosition(12345ms);
    MusicResumeStore::note(u"long"_s, 10min, 30min);
    MusicRecentStore::record(u"r1"_s);
    MusicRecentStore::record(u"r2"_s);
    MusicPlayCountStore::record(u"p1"_s);
    MusicFavoritesStore::toggle(u"f1"_s);
    // Passed in the order z, m but expected as m, z: a QSet has no order of its own, so the stored
    // list is sorted to be the same each time.
    MusicPrefs::setExcludedFolders({u"/z/"_s, u"/m/"_s});
    MusicPrefs::setFade(false);
    MusicPrefs::setSplitArtists(true);
    MusicPrefs::setHideRecordings(false);
    // True is also the default, yet a row is expected below: setting an option stores it even when
    // that changes nothing for the reader.
    MusicPrefs::setHideShort(true);
    MusicPrefs::setSort(MusicSort::dateNewest);
    MusicReplayGain::set(true);

    // The type and the text of a row as they stand in the database. Booleans appear as 0 or 1, and
    // lists as JSON arrays.
    struct Form {
        QString key;
        const char* type;
        QString value;
    };
    const Form forms[] = {
        {PreferenceKeys::musicSession, "string", uR"({"ids":["s1","s2"],"index":1})"_s},
        {PreferenceKeys::musicSessionPosition, "int", u"12345"_s},
        {PreferenceKeys::longSongPositions, "string", uR"({"long":600000})"_s},
        {PreferenceKeys::recentSongIds, "string_list", uR"(["r2","r1"])"_s},
        {PreferenceKeys::songPlayCounts, "string", uR"({"p1":1})"_s},
        {PreferenceKeys::favoriteSongIds, "string_list", uR"(["f1"])"_s},
        {PreferenceKeys::musicExcludedFolders, "string_list", uR"(["/m/","/z/"])"_s},
        {PreferenceKeys::musicFade, "bool", u"0"_s},
        {PreferenceKeys::musicSplitArtists, "bool", u"1"_s},
        {PreferenceKeys::musicHideRecordings, "bool", u"0"_s},
        {PreferenceKeys::musicHideShort, "bool", u"1"_s},
        {PreferenceKeys::musicSort, "string", u"dateNewest"_s},
        {PreferenceKeys::musicReplayGain, "bool", u"1"_s},
    };
    for (const Form& form : forms) {
        const auto row = raw(form.key);
        // Stops the test when the row is missing, since the next lines dereference it.
        ASSERT_TRUE(row) << form.key.toStdString();
        EXPECT_EQ(row->type.toStdString(), form.type) << form.key.toStdString();
        EXPECT_EQ(row->value.toStdString(), form.value.toStdString()) << form.key.toStdString();
    }
}

// ---- damaged values ----

struct DamageCase {
    const char* name;
    QString key;
    // Carries its type as well as its content, so the same key can be given a text, a number or a
    // boolean.
    PreferenceValue stored;
    // The store call that replaces the damaged value when the test runs it.
    std::function<void()> write;
};

class DamagedMusicValue : public MusicStoreTest,
                          public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedMusicValue, IsKeptAsideByTheWriteThatReplacesIt) {
    const DamageCase& c = GetParam();
    ASSERT_TRUE(prefs().set(c.key, c.stored));
    c.write();
    // The copy must equal the old value in type and content, under the same key with the suffix
    // added.
    EXPECT_EQ(prefs().get(c.key + PreferenceKeys::damagedSuffix), c.stored);
    // Also holds when the write removes the key, as clear does. For the replay gain the old number
    // 1 and the new true differ only in type.
    EXPECT_NE(prefs().get(c.key), c.stored);
}

// A value counts as damaged when its type is wrong, when its JSON cannot be parsed, or when a
// single member is of the wrong type, even if the others are readable. Removing the value through
// clear counts as a write too.
const DamageCase kDamaged[] = {
    {"SessionNotJson", PreferenceKeys::musicSession, u"{oops"_s,
     [] { MusicSessionStore::saveQueue({u"a"_s}, 0); }},
    {"SessionIdsOfAnotherType", PreferenceKeys::musicSession, uR"({"ids":[1],"index":0})"_s,
     [] { MusicSessionStore::clear(); }},
    {"SessionPositionAsText", PreferenceKeys::musicSessionPosition, u"9000"_s,
     [] { MusicSessionStore::savePosition(1s); }},
    {"ResumeMemberOfAnotherType", PreferenceKeys::longSongPositions,
     uR"({"a":"60000","b":90000})"_s, [] { MusicResumeStore::note(u"c"_s, 60s, 30min); }},
    {"RecentAsText", PreferenceKeys::recentSongIds, u"a,b"_s,
     [] { MusicRecentStore::record(u"c"_s); }},
    {"PlayCountsNotAnObject", PreferenceKeys::songPlayCounts, u"[1,2]"_s,
     [] { MusicPlayCountStore::record(u"c"_s); }},
    {"FavoritesAsABoolean", PreferenceKeys::favoriteSongIds, true,
     [] { MusicFavoritesStore::toggle(u"c"_s); }},
    {"ExcludedFoldersAsText", PreferenceKeys::musicExcludedFolders, u"/a/"_s,
     [] { MusicPrefs::setExcludedFolders({u"/b/"_s}); }},
    {"FadeAsText", PreferenceKeys::musicFade, u"yes"_s, [] { MusicPrefs::setFade(true); }},
    {"SortAsANumber", PreferenceKeys::musicSort, qint64(3),
     [] { MusicPrefs::setSort(MusicSort::artist); }},
    {"ReplayGainAsANumber", PreferenceKeys::musicReplayGain, qint64(1),
     [] { MusicReplayGain::set(true); }},
};
INSTANTIATE_TEST_SUITE_P(Values, DamagedMusicValue, ::testing::ValuesIn(kDamaged),
                         testing_support::CaseName{});

TEST_F(MusicStoreTest, ResumeKeepsTheReadableMembersOfADamagedValue) {
    setText(PreferenceKeys::longSongPositions, R"({"a":"60000","b":90000})");
    // Reading skips the bad member "a" and still finds its neighbour.
    EXPECT_EQ(MusicResumeStore::positionOf(u"b"_s), 90s);
    MusicResumeStore::note(u"c"_s, 60s, 30min);
    // "b" is carried over into the new value, while "a" survives only in the copy kept aside.
    EXPECT_EQ(stored(PreferenceKeys::longSongPositions), (Json{{"b", 90000}, {"c", 60000}}));
    // Kept aside once; the next write replaces a readable value.
    MusicResumeStore::note(u"d"_s, 60s, 30min);
    // Two writes have happened since the damage, but just one key in the whole store holds a copy.
    EXPECT_EQ(prefs().keys().filter(u".damaged"_s).size(), 1);
}

} // namespace
} // namespace music_test
