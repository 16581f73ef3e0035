/*
 * Checks what is remembered per video: bookmarks under one preference key, audio and subtitle
 * choices under another. Tests go through the store's update calls by run, or first write raw JSON
 * to reach states such as a full or malformed object, then look at what the store reads back and
 * what is stored. The clock matters for choices, since a change is stamped with the time and the
 * stamp decides which video is evicted at the cap of 200.
 */
#include "app/library/stores/video_memory_store.h"
#include "app/stores/preference_keys.h"

#include "store_test.h"

#include "support/case_name.h"

namespace store_test {
namespace {

using Bookmarks = VideoMemoryStore::Bookmarks;

class VideoMemoryTest : public StoreTest {
protected:
    static QString video(int n) { return QStringLiteral("/videos/%1.mkv").arg(n); }

    // 200 videos whose choices changed one second apart, video 1 first, up to now.
    void storeFullChoices() {
        Json object = Json::object();
        for (int i = 1; i <= VideoMemoryStore::kMaxChoices; ++i) {
            // Moving the clock before each stamp gives every video its own time, so there is no
            // tie for the one changed longest ago.
            advance(1s);
            object[video(i).toStdString()] = {{"a", "1"}, {"t", nowMs()}};
        }
        ASSERT_TRUE(
            prefs().setString(PreferenceKeys::videoChoices, QString::fromStdString(object.dump())));
    }
};

struct AddCase {
    const char* name;
    VideoMemoryStore::Position position;
    Bookmarks expected;
    bool written;
};

class AddBookmark : public VideoMemoryTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddBookmark, KeepsBookmarksASecondApartAndSorted) {
    run(VideoMemoryStore::addBookmark(video(1), 10000ms));
    run(VideoMemoryStore::addBookmark(video(1), 20000ms));
    // Counting starts after the two seed bookmarks, so commits() reports just the third call: 1 if
    // it was stored, 0 if it was refused.
    countCommits();
    run(VideoMemoryStore::addBookmark(video(1), GetParam().position));
    EXPECT_EQ(VideoMemoryStore::bookmarksFor(video(1)), GetParam().expected);
    EXPECT_EQ(commits(), GetParam().written ? 1 : 0);
}

// The limit is 1000 ms to either neighbour, taken after the fraction is cut off. 9001 is 999 away
// from 10000 and refused, 9000 is exactly 1000 away and accepted. 10999.9 becomes 10999 and is
// refused, where rounding to 11000 would have let it in. NaN leaves the list as it was and writes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Positions, AddBookmark,
    ::testing::Values(
        AddCase{"TooCloseAfter", 10400ms, {10000ms, 20000ms}, false},
        AddCase{"TooCloseBefore", 9001ms, {10000ms, 20000ms}, false},
        AddCase{"ASecondAfter", 11000ms, {10000ms, 11000ms, 20000ms}, true},
        AddCase{"ASecondBefore", 9000ms, {9000ms, 10000ms, 20000ms}, true},
        AddCase{"FractionDropped",
                VideoMemoryStore::Position(30999.9),
                {10000ms, 20000ms, 30999ms},
                true},
        AddCase{"FractionJustUnderASecond",
                VideoMemoryStore::Position(10999.9),
                {10000ms, 20000ms},
                false},
        AddCase{"NotANumber", VideoMemoryStore::Position(std::nan("")), {10000ms, 20000ms}, false}),
    testing_support::CaseName{});

TEST_F(VideoMemoryTest, RemovingTheLastBookmarkRemovesTheMember) {
    run(VideoMemoryStore::addBookmark(video(1), 5000ms));
    run(VideoMemoryStore::addBookmark(video(1), 9000ms));
    // 5000.4 has to match the bookmark stored as 5000, so a caller need not round first.
    run(VideoMemoryStore::removeBookmark(video(1), VideoMemoryStore::Position(5000.4)));
    EXPECT_EQ(VideoMemoryStore::bookmarksFor(video(1)), Bookmarks{9000ms});
    run(VideoMemoryStore::removeBookmark(video(1), 9000ms));
    EXPECT_TRUE(VideoMemoryStore::bookmarksFor(video(1)).isEmpty());
    // With no bookmark left the video's member goes as well, instead of staying behind as an empty
    // array.
    EXPECT_FALSE(stored(PreferenceKeys::videoBookmarks).contains(video(1).toStdString()));
}

TEST_F(VideoMemoryTest, AllBookmarksLeavesOutWhatIsNotAnArrayAndSkipsNonIntegers) {
    setText(PreferenceKeys::videoBookmarks, R"({"a":[1000,"x",3000],"b":"oops","c":[]})");
    const QMap<QString, Bookmarks> all = VideoMemoryStore::allBookmarks();
    // "x" is skipped inside a, b is left out because it is no array, and c stays with an empty
    // list because an empty array is still an array.
    EXPECT_EQ(all, (QMap<QString, Bookmarks>{{QStringLiteral("a"), {1000ms, 3000ms}},
                                             {QStringLiteral("c"), {}}}));
    EXPECT_EQ(VideoMemoryStore::bookmarksFor(QStringLiteral("b")), Bookmarks{});
}

TEST_F(VideoMemoryTest, TheVideoOfTheTwoHundredAndFirstChoiceEvictsTheOneChangedLongestAgo) {
    storeFullChoices();
    advance(1s);
    run(VideoMemoryStore::setSubtitle(video(1), QStringLiteral("no"))); // 1 is now the newest
    advance(1s);
    // This is the 201st id, so one has to go. Video 1 was stamped first but has just been changed,
    // which leaves video 2 with the oldest stamp.
    run(VideoMemoryStore::setAudioTrack(video(201), QStringLiteral("2")));
    const Json object = stored(PreferenceKeys::videoChoices);
    EXPECT_EQ(object.size(), 200u);
    EXPECT_FALSE(object.contains(video(2).toStdString()));
    EXPECT_TRUE(object.contains(video(1).toStdString()));
    // An update leaves the member where it is, so position says nothing about age and eviction has
    // to go by the stamp.
    EXPECT_EQ(object.begin().key(), video(1).toStdString()) << "an existing id keeps its place";
    EXPECT_EQ(VideoMemoryStore::choicesFor(video(201)).audioTrack, QStringLiteral("2"));
}

TEST_F(VideoMemoryTest, TheVideoJustSetIsNeverEvictedEvenWhenTheClockWentBack) {
    storeFullChoices();
    // Video 201 now gets an older stamp than the 200 stored ones. Evicting by the lowest stamp
    // alone would drop the choice being saved, so the new video is exempt and video 1 goes.
    setNow(kStart - 24h);
    run(VideoMemoryStore::setAudioTrack(video(201), QStringLiteral("2")));
    EXPECT_EQ(VideoMemoryStore::choicesFor(video(201)).audioTrack, QStringLiteral("2"));
    EXPECT_EQ(VideoMemoryStore::choicesFor(video(1)), VideoChoices::none());
}

TEST_F(VideoMemoryTest, AtTheCapAMemberThatIsNotAnObjectIsEvictedFirstAndTheUpdateLands) {
    Json object = Json::object();
    object["broken"] = 7;
    // Stopping one short of the cap leaves room for broken: 199 videos and it make 200. The equal
    // stamps of 5 give no video a reason to go before another.
    for (int i = 1; i < VideoMemoryStore::kMaxChoices; ++i) {
        object[video(i).toStdString()] = {{"a", "1"}, {"t", 5}};
    }
    ASSERT_TRUE(
        prefs().setString(PreferenceKeys::videoChoices, QString::fromStdString(object.dump())));
    run(VideoMemoryStore::setAudioTrack(video(500), QStringLiteral("3")));
    const Json after = stored(PreferenceKeys::videoChoices);
    EXPECT_EQ(after.size(), 200u);
    EXPECT_FALSE(after.contains("broken"));
    EXPECT_EQ(VideoMemoryStore::choicesFor(video(500)).audioTrack, QStringLiteral("3"));
    EXPECT_TRUE(prefs().contains(PreferenceKeys::videoChoices + PreferenceKeys::damagedSuffix));
}

TEST_F(VideoMemoryTest, ChoicesAreStoredWithTheirChangeTimeAndAbsentAsNull) {
    run(VideoMemoryStore::setAudioTrack(video(1), QStringLiteral("2")));
    advance(5s);
    run(VideoMemoryStore::setSubtitle(video(1), std::nullopt));
    const Json member = stored(PreferenceKeys::videoChoices)[video(1).toStdString()];
    // t is the time of the second call, 5 s after the first. It sits before s because the first
    // call wrote only a and t, and the second replaced t in place and appended s. A subtitle set
    // to nothing is stored as null.
    EXPECT_EQ(member.dump(), R"({"a":"2","t":)" + std::to_string(nowMs()) + R"(,"s":null})");
    EXPECT_EQ(VideoMemoryStore::choicesFor(video(1)),
              (VideoChoices{QStringLiteral("2"), std::nullopt}));
}

struct ChoicesCase {
    const char* name;
    const char* member;
    VideoChoices expected;
};

class ChoicesFor : public VideoMemoryTest, public ::testing::WithParamInterface<ChoicesCase> {};

// A field counts only if it is text: the number 1 and the array ["x"] read as absent, the same as
// null. An id that was not stored gives none().
TEST_P(ChoicesFor, ReadsTextFieldsAndNothingElse) {
    setText(PreferenceKeys::videoChoices,
            (std::string(R"({"v":)") + GetParam().member + "}").c_str());
    EXPECT_EQ(VideoMemoryStore::choicesFor(QStringLiteral("v")), GetParam().expected);
    EXPECT_EQ(VideoMemoryStore::choicesFor(QStringLiteral("never set")), VideoChoices::none());
}

INSTANTIATE_TEST_SUITE_P(
    Members, ChoicesFor,
    ::testing::Values(
        ChoicesCase{
            "Both", R"({"a":"1","s":"id:3","t":1})", {QStringLiteral("1"), QStringLiteral("id:3")}},
        ChoicesCase{"Nulls", R"({"a":null,"s":null})", {}},
        ChoicesCase{"WrongTypesReadAbsent", R"({"a":1,"s":["x"]})", {}},
        ChoicesCase{"SubtitleOnly", R"({"s":"no"})", {std::nullopt, QStringLiteral("no")}},
        ChoicesCase{"NotAnObject", R"("a")", {}}),
    testing_support::CaseName{});

TEST_F(VideoMemoryTest, ForgetRemovesTheIdsFromBothKeysInOneWrite) {
    run(VideoMemoryStore::setAudioTrack(video(1), QStringLiteral("1")));
    run(VideoMemoryStore::setAudioTrack(video(2), QStringLiteral("1")));
    run(VideoMemoryStore::addBookmark(video(1), 1s));
    run(VideoMemoryStore::addBookmark(video(2), 1s));
    countCommits();
    // Video 1 is stored under both keys and video 9 under neither; the unknown id must not stop
    // the known one from being removed. A single commit covers both keys.
    run(VideoMemoryStore::forget({video(1), video(9)}));
    EXPECT_EQ(commits(), 1);
    EXPECT_EQ(VideoMemoryStore::choicesFor(video(1)), VideoChoices::none());
    EXPECT_TRUE(VideoMemoryStore::bookmarksFor(video(1)).isEmpty());
    EXPECT_EQ(VideoMemoryStore::choicesFor(video(2)).audioTrack, QStringLiteral("1"));
    EXPECT_EQ(VideoMemoryStore::bookmarksFor(video(2)), Bookmarks{1000ms});
}

TEST_F(VideoMemoryTest, ForgettingAnUnknownIdWritesBothKeysBackUnchanged) {
    run(VideoMemoryStore::setAudioTrack(video(1), QStringLiteral("1")));
    run(VideoMemoryStore::addBookmark(video(1), 1s));
    const auto choices = prefs().getString(PreferenceKeys::videoChoices);
    const auto bookmarks = prefs().getString(PreferenceKeys::videoBookmarks);
    run(VideoMemoryStore::forget({video(9)}));
    EXPECT_EQ(prefs().getString(PreferenceKeys::videoChoices), choices);
    EXPECT_EQ(prefs().getString(PreferenceKeys::videoBookmarks), bookmarks);
}

TEST(VideoChoicesForms, BuildTheSubtitleChoices) {
    EXPECT_EQ(VideoChoices::subtitleFile(QStringLiteral("/subs/a.srt")),
              QStringLiteral("file:/subs/a.srt"));
    EXPECT_EQ(VideoChoices::embeddedSubtitle(QStringLiteral("3")), QStringLiteral("id:3"));
    EXPECT_EQ(VideoChoices::subtitlesOff(), QStringLiteral("no"));
    EXPECT_EQ(&VideoChoices::none(), &VideoChoices::none());
    // Both fields are optionals, so this tests presence: an empty text would count as set.
    EXPECT_FALSE(VideoChoices::none().audioTrack || VideoChoices::none().subtitle);
}

} // namespace
} // namespace store_test
