/*
 * Checks the stream history at several levels: the order and trimming of its entries, the revision
 * it announces, the JSON form of a single entry, and the recognition of playable addresses in
 * text. The history tests change the store through its coroutines, run each one to its end on the
 * fixture's temporary preferences, and then compare the entries or the stored JSON. The parsing,
 * labelling and recognition tests work on plain values and need no fixture. A last test covers the
 * order in which pinned servers are kept.
 */
#include "app/network/pinned_server_store.h"
#include "app/stores/preference_keys.h"
#include "app/network/stream_history_store.h"

#include "store_test.h"

#include "support/case_name.h"

#include <QSignalSpy>

namespace store_test {
namespace {

// Builds a header collection with a single pair, which is all these tests need.
StreamEntry::Headers hdr(const char* name, const char* value) {
    return {{QString::fromUtf8(name), QString::fromUtf8(value)}};
}

// Each number gives a distinct address. The legacy list test spells out the result for 1 in its
// JSON text, so the two have to stay in step.
QString url(int n) {
    return QStringLiteral("http://host.example/stream%1").arg(n);
}

// Reduces the entries to their addresses, so that a comparison covers membership and order but no
// other member.
QStringList urls(const QList<StreamEntry>& entries) {
    QStringList out;
    for (const StreamEntry& entry : entries) {
        out.append(entry.url);
    }
    return out;
}

class StreamHistoryTest : public StoreTest {
protected:
    // The pointer leads into the list passed in, so that list must outlive it and stay unchanged.
    // An address that is not found gives null, which the tests use as a truth value.
    const StreamEntry* find(const QList<StreamEntry>& entries, const QString& address) {
        for (const StreamEntry& entry : entries) {
            if (entry.url == address) {
                return &entry;
            }
        }
        return nullptr;
    }
};

TEST_F(StreamHistoryTest, TheTwentyFirstUnpinnedAddressDropsTheOldestButNoPinnedOne) {
    // These addresses use the numbers 100 to 124 to stay clear of the ones added below. Each is
    // pinned right after it is added, so the loop never builds up unpinned entries. Being the
    // oldest of all, they would be the first to go if pinning did not protect them.
    for (int i = 0; i < 25; ++i) {
        run(StreamHistoryStore::add(url(100 + i)));
        run(StreamHistoryStore::setPinned(url(100 + i), true));
    }
    // The condition includes the limit itself, so the loop adds one address more than may stay
    // unpinned.
    for (int i = 0; i <= StreamHistoryStore::kMaxUnpinned; ++i) {
        run(StreamHistoryStore::add(url(i)));
    }
    const QList<StreamEntry> entries = StreamHistoryStore::entries();
    ASSERT_EQ(entries.size(), 25 + StreamHistoryStore::kMaxUnpinned);
    // Address 0 was the first unpinned one added, so it alone makes room for the last; address 1
    // is now the oldest unpinned entry left.
    EXPECT_FALSE(find(entries, url(0)));
    EXPECT_TRUE(find(entries, url(1)));
    EXPECT_TRUE(find(entries, url(100)));
}

// The two additions give 2, 1 with the newest first. Pinning 1 moves it to the front, and adding 3
// places it behind the pinned entry but ahead of 2, which gives 1, 3, 2.
TEST_F(StreamHistoryTest, AfterAnyWriteThePinnedEntriesStandFirst) {
    run(StreamHistoryStore::add(url(1)));
    run(StreamHistoryStore::add(url(2)));
    run(StreamHistoryStore::setPinned(url(1), true));
    run(StreamHistoryStore::add(url(3)));
    // The extra parentheses are needed because braces do not shield commas from the preprocessor,
    // which would otherwise split the list into several macro arguments.
    EXPECT_EQ(urls(StreamHistoryStore::entries()), (QStringList{url(1), url(3), url(2)}));
    // The stored text is checked as well, since an order applied only on reading would pass the
    // comparison above.
    const Json array = stored(PreferenceKeys::streamHistory);
    EXPECT_EQ(array[0]["url"], url(1).toStdString());
    EXPECT_EQ(array[0]["pin"], true);
}

TEST_F(StreamHistoryTest, AddingAgainKeepsTheOldNameButFollowsTheLatestHeadersAndListFlag) {
    run(StreamHistoryStore::add(
        url(1), {.name = QStringLiteral("Old"), .headers = hdr("A", "1"), .playlist = true}));
    run(StreamHistoryStore::add(url(2)));
    // This call gives a new name and new headers but no list flag. The old name wins, the headers
    // are replaced, and the flag stays true because nothing was said about it. Adding the address
    // again also moves it back ahead of address 2.
    run(StreamHistoryStore::add(url(1), {.name = QStringLiteral("New"), .headers = hdr("B", "2")}));
    const QList<StreamEntry> entries = StreamHistoryStore::entries();
    ASSERT_EQ(urls(entries), (QStringList{url(1), url(2)}));
    EXPECT_EQ(entries[0].name, QStringLiteral("Old"));
    EXPECT_EQ(entries[0].headers, (hdr("B", "2")));
    EXPECT_TRUE(entries[0].isList);
}

// Headers left out of the second call do not erase the stored ones, and a name is taken over only
// because the entry had none so far.
TEST_F(StreamHistoryTest, AddingAgainWithoutHeadersKeepsTheOldOnesAndAnUnnamedEntryTakesTheName) {
    run(StreamHistoryStore::add(url(1), {.headers = hdr("A", "1")}));
    run(StreamHistoryStore::add(url(1), {.name = QStringLiteral("Named"), .playlist = false}));
    const StreamEntry entry = StreamHistoryStore::entries().front();
    EXPECT_EQ(entry.name, QStringLiteral("Named"));
    EXPECT_EQ(entry.headers, (hdr("A", "1")));
    EXPECT_FALSE(entry.isList);
}

TEST_F(StreamHistoryTest, RenamingToSpacesClearsTheNameSoTheLabelComesFromTheAddress) {
    const QString address = QStringLiteral("https://tv.example/live/news.m3u8");
    run(StreamHistoryStore::add(address, {.name = QStringLiteral("News")}));
    // The spaces around the name are trimmed, while the one inside it stays.
    run(StreamHistoryStore::rename(address, QStringLiteral("  Evening news  ")));
    EXPECT_EQ(StreamHistoryStore::entries().front().label(), QStringLiteral("Evening news"));
    // Nothing is left after trimming, so the name becomes absent and the label falls back to the
    // last part of the path, news.m3u8.
    run(StreamHistoryStore::rename(address, QStringLiteral("   ")));
    const StreamEntry entry = StreamHistoryStore::entries().front();
    EXPECT_FALSE(entry.name);
    EXPECT_EQ(entry.label(), QStringLiteral("news.m3u8"));
    // The stored entry has no name member at all, rather than one with an empty text.
    EXPECT_FALSE(stored(PreferenceKeys::streamHistory)[0].contains("name"));
}

// Before pinning, the order is 4, 3, 2, 1. Pinning 2 brings it to the front, and pinning 4 leaves
// that one second, so once the others are cleared 2 and 4 remain in this order.
TEST_F(StreamHistoryTest, ClearLeavesExactlyThePinnedEntries) {
    for (int i = 1; i <= 4; ++i) {
        run(StreamHistoryStore::add(url(i)));
    }
    run(StreamHistoryStore::setPinned(url(2), true));
    run(StreamHistoryStore::setPinned(url(4), true));
    run(StreamHistoryStore::clear());
    EXPECT_EQ(urls(StreamHistoryStore::entries()), (QStringList{url(2), url(4)}));
}

TEST_F(StreamHistoryTest, RestoreWritesTheGivenListWithThePinnedFirst) {
    StreamEntry pinned;
    pinned.url = url(1);
    pinned.pinned = true;
    StreamEntry plain;
    plain.url = url(2);
    // This entry is not in the restored list and must disappear, which shows that restore replaces
    // the history and does not merge into it.
    run(StreamHistoryStore::add(url(9)));
    // The unpinned entry is passed first on purpose, so that the expected order can only come from
    // the store's own sorting.
    run(StreamHistoryStore::restore({plain, pinned}));
    EXPECT_EQ(StreamHistoryStore::entries(), (QList<StreamEntry>{pinned, plain}));
}

TEST_F(StreamHistoryTest, TheLegacyListIsMergedOnceAndGoneAfterTheFirstChange) {
    // Address 1 is in both the current and the legacy value and must come out once; address 2 is
    // only in the legacy one and follows the current entries.
    setText(PreferenceKeys::streamHistory, R"([{"url":"http://host.example/stream1"}])");
    ASSERT_TRUE(prefs().setStringList(PreferenceKeys::streamHistoryLegacy, {url(1), url(2)}));
    EXPECT_EQ(urls(StreamHistoryStore::entries()), (QStringList{url(1), url(2)}));
    // This first change writes the merged entries together with the new one under the current key
    // and removes the legacy key, so all three are found in the stored array.
    run(StreamHistoryStore::add(url(3)));
    EXPECT_FALSE(prefs().contains(PreferenceKeys::streamHistoryLegacy));
    EXPECT_EQ(urls(StreamHistoryStore::entries()), (QStringList{url(3), url(1), url(2)}));
    EXPECT_EQ(stored(PreferenceKeys::streamHistory).size(), 3u);
}

// A change to make and the number of writes expected from it. The same number applies to the
// revision, the signals and the commits, so the three cannot drift apart unnoticed.
struct RevisionCase {
    const char* name;
    std::function<QCoro::Task<void>()> change;
    int raised;
};

class StreamHistoryRevision : public StreamHistoryTest,
                              public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(StreamHistoryRevision, RisesAfterEveryWriteAndOnlyThen) {
    // Gives the changes a known entry to act on. It is added before the revision is read and
    // before the spy and the counter start, so only the change under test is measured.
    run(StreamHistoryStore::add(url(1)));
    const int before = StreamHistoryStore::instance()->revision();
    QSignalSpy spy(StreamHistoryStore::instance(), &StreamHistoryStore::revisionChanged);
    countCommits();
    run(GetParam().change());
    EXPECT_EQ(StreamHistoryStore::instance()->revision(), before + GetParam().raised);
    EXPECT_EQ(spy.count(), GetParam().raised);
    EXPECT_EQ(commits(), GetParam().raised);
}

// Removing an unknown address still counts as a write, while renaming or pinning one ends without
// a commit and leaves the revision alone.
INSTANTIATE_TEST_SUITE_P(
    Changes, StreamHistoryRevision,
    ::testing::Values(
        RevisionCase{"Add", [] { return StreamHistoryStore::add(url(2)); }, 1},
        RevisionCase{"RemoveOfAnUnknownUrl", [] { return StreamHistoryStore::remove(url(7)); }, 1},
        RevisionCase{"Clear", [] { return StreamHistoryStore::clear(); }, 1},
        RevisionCase{"Rename",
                     [] { return StreamHistoryStore::rename(url(1), QStringLiteral("a")); }, 1},
        RevisionCase{"RenameOfAnUnknownUrl",
                     [] { return StreamHistoryStore::rename(url(7), QStringLiteral("a")); }, 0},
        RevisionCase{"SetPinnedOfAnUnknownUrl",
                     [] { return StreamHistoryStore::setPinned(url(7), true); }, 0}),
    testing_support::CaseName{});

TEST_F(StreamHistoryTest, ARefusedWriteDoesNotRaiseTheRevision) {
    const int before = StreamHistoryStore::instance()->revision();
    // Refuses the first commit from here on, which is the one made by the add below.
    countCommits({1});
    EXPECT_ANY_THROW(run(StreamHistoryStore::add(url(1))));
    EXPECT_EQ(StreamHistoryStore::instance()->revision(), before);
}

// A text to read and what should come of it. No expected entry means that the value is rejected as
// a whole, while lossy means that an entry was read but part of its content was dropped.
struct EntryCase {
    const char* name;
    const char* json;
    std::optional<StreamEntry> expected;
    bool lossy;
};

// The address is fixed to the one used in the JSON texts of the cases, so a case states only the
// members that differ.
StreamEntry stream(std::optional<QString> name, bool pinned, StreamEntry::Headers headers,
                   bool isList) {
    return StreamEntry{QStringLiteral("http://a"), std::move(name), pinned, std::move(headers),
                       isList};
}

class StreamEntryFromJson : public ::testing::TestWithParam<EntryCase> {};

TEST_P(StreamEntryFromJson, ReadsWhatItCanAndFlagsTheRest) {
    // Starts as false, so a true value afterwards can only have been set by fromJson.
    bool lossy = false;
    EXPECT_EQ(StreamEntry::fromJson(Json::parse(GetParam().json), &lossy), GetParam().expected);
    EXPECT_EQ(lossy, GetParam().lossy);
}

// A missing optional member is no loss, but a member of the wrong type is: a pin of 1 reads as
// unpinned and raises the flag. Among the headers only the pair that is not text is dropped.
// Without a usable address there is no entry, and the flag stays down.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamEntryFromJson,
    ::testing::Values(
        EntryCase{"Full", R"({"url":"http://a","name":"N","pin":true,"h":{"K":"V"},"list":true})",
                  stream(QStringLiteral("N"), true, hdr("K", "V"), true), false},
        EntryCase{"UrlOnly", R"({"url":"http://a"})", stream(std::nullopt, false, {}, false),
                  false},
        EntryCase{"NoUrl", R"({"name":"N"})", std::nullopt, false},
        EntryCase{"UrlNotText", R"({"url":1})", std::nullopt, false},
        EntryCase{"NameNotTextReadsAbsent", R"({"url":"http://a","name":5})",
                  stream(std::nullopt, false, {}, false), true},
        EntryCase{"PinNotBoolean", R"({"url":"http://a","pin":1})",
                  stream(std::nullopt, false, {}, false), true},
        EntryCase{"PinFalseIsFine", R"({"url":"http://a","pin":false})",
                  stream(std::nullopt, false, {}, false), false},
        EntryCase{"HeadersNotAnObject", R"({"url":"http://a","h":["K"]})",
                  stream(std::nullopt, false, {}, false), true},
        EntryCase{"OnlyTextHeaderPairsKept", R"({"url":"http://a","h":{"K":"V","N":1}})",
                  stream(std::nullopt, false, hdr("K", "V"), false), true}),
    testing_support::CaseName{});

TEST(StreamEntryToJson, WritesOnlyTheMembersThatCarrySomething) {
    // An empty name, a false flag and empty headers are all left out. The comparison is on the
    // dumped text, so it also fixes the order of the members, which ordered_json keeps as
    // inserted.
    EXPECT_EQ(stream(QStringLiteral(""), false, {}, false).toJson().dump(),
              R"({"url":"http://a"})");
    EXPECT_EQ(stream(QStringLiteral("N"), true, hdr("K", "V"), true).toJson().dump(),
              R"({"url":"http://a","name":"N","pin":true,"h":{"K":"V"},"list":true})");
}

TEST(StreamEntryLabel, IsTheNameElseTheNameFromTheAddressElseTheAddress) {
    StreamEntry entry;
    // There is neither a host nor a path to take a name from, so the label is the whole address.
    entry.url = QStringLiteral("rtsp://");
    EXPECT_EQ(entry.label(), QStringLiteral("rtsp://"));
    // With a host but no path the host serves as the label.
    entry.url = QStringLiteral("http://cam.example");
    EXPECT_EQ(entry.label(), QStringLiteral("cam.example"));
    // An empty name that is present must behave like an absent one.
    entry.name = QStringLiteral("");
    EXPECT_EQ(entry.label(), QStringLiteral("cam.example"));
    entry.name = QStringLiteral("Door");
    EXPECT_EQ(entry.label(), QStringLiteral("Door"));
}

// Selects which of the three StreamHistoryStore functions a case calls, so that one table can
// serve them all.
enum class Recogniser { Playable, Find, Typed };

struct RecogniserCase {
    const char* name;
    Recogniser recogniser;
    const char* text;
    const char* expected; // nullptr: none
};

class Recognisers : public ::testing::TestWithParam<RecogniserCase> {};

TEST_P(Recognisers, FindTheAddressesThatCanBePlayed) {
    const QString text = QString::fromUtf8(GetParam().text);
    std::optional<QUrl> found;
    // All three return an optional QUrl, so the checks below are the same for each.
    switch (GetParam().recogniser) {
    case Recogniser::Playable:
        found = StreamHistoryStore::parsePlayable(text);
        break;
    case Recogniser::Find:
        found = StreamHistoryStore::findPlayable(text);
        break;
    case Recogniser::Typed:
        found = StreamHistoryStore::parseTyped(text);
        break;
    }
    if (GetParam().expected) {
        ASSERT_TRUE(found);
        // The comparison uses the form QUrl gives back, in which the scheme is in lower case; this
        // is why RTMP in the input is expected as rtmp.
        EXPECT_EQ(found->toString(), QString::fromUtf8(GetParam().expected));
    } else {
        // The message dereferences the result, which works because GoogleTest evaluates it only
        // when the expectation fails, and then an address was found.
        EXPECT_FALSE(found) << found->toString().toStdString();
    }
}

// The playable cases need the whole text to be an address with a host and an accepted scheme,
// after trimming. The find cases pick the first such address out of running text and end it at
// white space, including the wide space U+3000. The typed cases also accept a bare host and put
// https in front, but only with a dot before the first slash: tv.example.com/live/1 passes, while
// localhost/a.mp4 has its only dot after the slash and does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Recognisers,
    ::testing::Values(
        RecogniserCase{"PlayableTrimmed", Recogniser::Playable, "  https://a.example/v.mp4 \n",
                       "https://a.example/v.mp4"},
        RecogniserCase{"PlayableSchemeInCapitals", Recogniser::Playable, "RTMP://a.example/live",
                       "rtmp://a.example/live"},
        RecogniserCase{"PlayableEverySchemeOfTheList", Recogniser::Playable, "mms://a.example/s",
                       "mms://a.example/s"},
        RecogniserCase{"PlayableRtmps", Recogniser::Playable, "rtmps://a.example/s",
                       "rtmps://a.example/s"},
        RecogniserCase{"PlayableFtpIsNot", Recogniser::Playable, "ftp://a.example/v.mp4", nullptr},
        RecogniserCase{"PlayableFileIsNot", Recogniser::Playable, "file:///tmp/v.mp4", nullptr},
        RecogniserCase{"PlayableNeedsAHost", Recogniser::Playable, "http:///v.mp4", nullptr},
        RecogniserCase{"PlayableNotAUrl", Recogniser::Playable, "just words", nullptr},
        RecogniserCase{"FindAfterOtherWords", Recogniser::Find,
                       "watch this: http://a.example/v.mp4 tonight", "http://a.example/v.mp4"},
        RecogniserCase{"FindSchemeInCapitals", Recogniser::Find, "see HTTPS://a.example/x",
                       "https://a.example/x"},
        RecogniserCase{"FindTheFirstOfTwo", Recogniser::Find,
                       "rtsp://cam.example/1 and http://b.example/2", "rtsp://cam.example/1"},
        RecogniserCase{"FindStopsAtUnicodeSpace", Recogniser::Find, "http://a.example/v\u3000next",
                       "http://a.example/v"},
        RecogniserCase{"FindNothing", Recogniser::Find, "no address here", nullptr},
        RecogniserCase{"FindOtherSchemeNot", Recogniser::Find, "ftp://a.example/x", nullptr},
        RecogniserCase{"TypedFullAddress", Recogniser::Typed, " http://a.example/v ",
                       "http://a.example/v"},
        RecogniserCase{"TypedHostGetsHttps", Recogniser::Typed, "tv.example.com",
                       "https://tv.example.com"},
        RecogniserCase{"TypedHostAndPathGetsHttps", Recogniser::Typed, "tv.example.com/live/1",
                       "https://tv.example.com/live/1"},
        RecogniserCase{"TypedWithASpace", Recogniser::Typed, "tv.example.com/a b", nullptr},
        RecogniserCase{"TypedNoDotBeforeTheSlash", Recogniser::Typed, "localhost/a.mp4", nullptr},
        RecogniserCase{"TypedOtherScheme", Recogniser::Typed, "ftp://a.example/x", nullptr},
        RecogniserCase{"TypedEmpty", Recogniser::Typed, "   ", nullptr}),
    testing_support::CaseName{});

class PinnedServers : public StoreTest {};

// Toggling b gives b alone, toggling the second server appends it, and toggling b again removes it
// and leaves the second. Each call yields the complete new list and not just the server that
// changed.
TEST_F(PinnedServers, ToggleAddsThenRemovesAndYieldsTheNewSetInPinningOrder) {
    EXPECT_EQ(run(PinnedServerStore::toggle(QStringLiteral("uuid:b"))),
              QStringList{QStringLiteral("uuid:b")});
    EXPECT_EQ(run(PinnedServerStore::toggle(QStringLiteral("http://10.0.0.2/desc.xml"))),
              (QStringList{QStringLiteral("uuid:b"), QStringLiteral("http://10.0.0.2/desc.xml")}));
    EXPECT_EQ(run(PinnedServerStore::toggle(QStringLiteral("uuid:b"))),
              QStringList{QStringLiteral("http://10.0.0.2/desc.xml")});
    // The store is read once more, so the test does not rely on the value returned by toggle
    // alone.
    EXPECT_EQ(PinnedServerStore::all(), QStringList{QStringLiteral("http://10.0.0.2/desc.xml")});
}

} // namespace
} // namespace store_test
