// The backup document over a temporary preferences store and the real library stores: export,
// the format checks, matching videos, restoring (typed settings, history through its store, one
// transaction) and restoring twice.
#include "app/account/backup_service.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/network/stream_history_store.h"
#include "app/stores/preference_keys.h"
#include "app/stores/preference_write_error.h"
#include "app/stores/shell_preference_keys.h"

#include "support/case_name.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

namespace {

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;
using testing_support::runTask;
using namespace std::chrono_literals;

// dump() without an indent writes no whitespace, and ordered_json keeps members in insertion
// order, so the text is predictable.
QByteArray text(const Json& json) {
    return QByteArray::fromStdString(json.dump());
}

// Puts a valid app and version in front of the given members, so that a test gets past the format
// checks and fails only on what it is about. A member named "app" or "version" would replace the
// default.
Json document(Json members = Json::object()) {
    Json doc = {{"app", "Vexalune"}, {"version", 1}};
    for (auto& [key, value] : members.items()) {
        doc[key] = value;
    }
    return doc;
}

// Every key and value of the store, to show that nothing at all changed.
std::map<QString, PreferenceValue> snapshot(Preferences& preferences) {
    std::map<QString, PreferenceValue> all;
    for (const QString& key : preferences.keys()) {
        // Dereferencing without a check holds because the key has just come from the same store's
        // own list.
        all.emplace(key, *preferences.get(key));
    }
    return all;
}

// D has no size on purpose: it covers a video whose size is unknown, which is exported without "s"
// and matched by title.
const QList<BackupVideo> kLibrary = {
    {u"/m/a.mkv"_s, u"A"_s, 100},
    {u"/m/b.mkv"_s, u"B"_s, 200},
    {u"/m/c.mkv"_s, u"C"_s, 300},
    {u"/m/d.mkv"_s, u"D"_s, std::nullopt},
};

class BackupServiceTest : public ::testing::Test {
protected:
    testing_support::TemporaryPreferences prefs;

    // Parsing into ordered_json keeps the order of the members, so tests can compare dumped parts
    // and thereby check order as well as content.
    Json exported(const QList<BackupVideo>& library = kLibrary) {
        return Json::parse(runTask(BackupService::exportDocument(library)).toStdString());
    }
    // An exception thrown by the restore passes through runTask to the caller, which the
    // EXPECT_THROW checks rely on.
    BackupResult restore(const Json& doc, const QList<BackupVideo>& library = kLibrary) {
        return runTask(BackupService::restore(text(doc), library));
    }
};

// Compares the raw text, so the order of the members and the presence of empty ones are both
// fixed. The library has four videos, yet "videos" is empty because nothing refers to them.
TEST_F(BackupServiceTest, ExportOfEmptyStoresHasEveryMemberInOrder) {
    // Export copies the stored text as it is: "name" is a sort order that a restore refuses, as
    // the SortUnknownName case shows. The check belongs to the restore side.
    prefs->setString(PreferenceKeys::librarySortOrder, u"name"_s);
    prefs->setBool(PreferenceKeys::libraryListView, true);
    prefs->setInt(shell_keys::themeAccent, 3);
    // Stored like the settings above but absent from the expected text: the PIN hash must not
    // leave the machine in a backup.
    prefs->setString(PreferenceKeys::pinHash, u"secret"_s);
    const QByteArray raw = runTask(BackupService::exportDocument(kLibrary));
    EXPECT_EQ(raw.toStdString(),
              R"({"app":"Vexalune","version":1,"settings":{"library_sort_order":"name",)"
              R"("library_list_view":true,"theme_accent":3},"videos":{},"favorites":[],)"
              R"("playlists":[],"bookmarks":{}})");
}

// Favorites, playlists and bookmarks each refer to one library video, and the descriptions follow
// the library's order a, c, d, not the order of reference. "/m/gone.mkv" is not in the library, so
// it gets no description but stays among the favorites.
TEST_F(BackupServiceTest, ExportDescribesOnlyReferencedVideosInLibraryOrder) {
    runTask(FavoritesStore::addAll({u"/m/c.mkv"_s, u"/m/gone.mkv"_s}));
    const Playlist list = runTask(PlaylistStore::videos().create(u"Mine"_s));
    runTask(PlaylistStore::videos().addVideos(list.id, {u"/m/d.mkv"_s}));
    // The fraction is cut, not rounded: 1500.7 is exported as 1500.
    runTask(VideoMemoryStore::addBookmark(u"/m/a.mkv"_s, VideoMemoryStore::Position(1500.7)));
    const Json doc = exported();
    EXPECT_EQ(
        doc["videos"].dump(),
        R"({"/m/a.mkv":{"n":"A","s":100},"/m/c.mkv":{"n":"C","s":300},"/m/d.mkv":{"n":"D"}})");
    EXPECT_EQ(doc["favorites"].dump(), R"(["/m/c.mkv","/m/gone.mkv"])");
    EXPECT_EQ(doc["playlists"].dump(), R"([{"name":"Mine","items":["/m/d.mkv"]}])");
    EXPECT_EQ(doc["bookmarks"].dump(), R"({"/m/a.mkv":[1500]})");
}

// The history is JSON kept as text inside a setting. Export parses it, removes "h" from the
// entries and writes it back as text; an element that is no object, such as 7, passes through.
TEST_F(BackupServiceTest, ExportDropsStreamHeadersAndAHistoryThatIsNoArray) {
    prefs->setString(
        PreferenceKeys::streamHistory,
        QString::fromUtf8(R"([{"url":"https://x/a","h":{"Cookie":"c"},"name":"A"},7])"));
    EXPECT_EQ(exported()["settings"][PreferenceKeys::streamHistory.toStdString()],
              R"([{"url":"https://x/a","name":"A"},7])");
    // Valid JSON, but an object and not a list, so the export leaves the whole key out rather than
    // copying text whose headers it has not removed.
    prefs->setString(PreferenceKeys::streamHistory, QString::fromUtf8(R"({"url":"https://x/a"})"));
    EXPECT_FALSE(exported()["settings"].contains(PreferenceKeys::streamHistory.toStdString()));
}

struct FormatCase {
    const char* name;
    std::string text;
    bool accepted;
};

class BackupFormatTest : public BackupServiceTest,
                         public ::testing::WithParamInterface<FormatCase> {};

TEST_P(BackupFormatTest, RefusedTextsChangeNothing) {
    // Gives the store something to lose, so the snapshot also catches a refused restore that
    // clears or rewrites existing values.
    runTask(FavoritesStore::addAll({u"/m/old.mkv"_s}));
    const auto before = snapshot(prefs.store());
    const QByteArray input = QByteArray::fromStdString(GetParam().text);
    if (GetParam().accepted) {
        EXPECT_NO_THROW(runTask(BackupService::restore(input, kLibrary)));
    } else {
        EXPECT_THROW(runTask(BackupService::restore(input, kLibrary)), BackupFormatException);
        EXPECT_EQ(snapshot(prefs.store()), before);
    }
}

// The version must be a JSON integer no greater than 1, so 0 and -3 pass while 1.0 and "1" do not.
// VersionHuge is the largest unsigned 64-bit number: narrowed to a signed one it would become -1
// and slip through as an old version. The app name is compared with its case.
const FormatCase kFormatCases[] = {
    {"Version2", R"({"app":"Vexalune","version":2,"favorites":["x"]})", false},
    {"VersionFraction", R"({"app":"Vexalune","version":1.0,"favorites":["x"]})", false},
    {"VersionText", R"({"app":"Vexalune","version":"1"})", false},
    {"VersionMissing", R"({"app":"Vexalune"})", false},
    {"VersionHuge", R"({"app":"Vexalune","version":18446744073709551615})", false},
    {"OtherApp", R"({"app":"Other","version":1})", false},
    {"AppCase", R"({"app":"vexalune","version":1})", false},
    {"NotJson", "\x89PNG\r\n\x1a\n", false},
    {"Array", R"([1,2])", false},
    {"BadUtf8", "{\"app\":\"Vexalune\",\"version\":1,\"x\":\"\xff\"}", false},
    {"Version0", R"({"app":"Vexalune","version":0})", true},
    {"VersionNegative", R"({"app":"Vexalune","version":-3})", true},
};
INSTANTIATE_TEST_SUITE_P(Cases, BackupFormatTest, ::testing::ValuesIn(kFormatCases),
                         testing_support::CaseName{});

struct LibraryVideo {
    const char* id;
    const char* title;
    std::optional<qint64> size;
};

struct MatchCase {
    const char* name;
    Json videos;
    std::vector<LibraryVideo> library;
    const char* expected; // the present id of "/old/x", or none
};

// Matching is a pure function of the document's videos and the library, so this suite needs no
// preferences store.
class BackupMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(BackupMatchTest, FindsVideosByTitleAndSize) {
    QList<BackupVideo> library;
    for (const LibraryVideo& video : GetParam().library) {
        library.append({QString::fromUtf8(video.id), QString::fromUtf8(video.title), video.size});
    }
    const auto map = BackupDocument::matchVideos(GetParam().videos, library);
    if (GetParam().expected) {
        EXPECT_EQ(map.value(u"/old/x"_s), QString::fromUtf8(GetParam().expected));
    } else {
        // A video that is not found has no entry at all, rather than one with an empty id.
        EXPECT_FALSE(map.contains(u"/old/x"_s));
    }
}

// Title and size together decide first, and of several such videos the later one wins. Otherwise
// the title alone is enough if exactly one video has it: size 5 finds a lone "X" of size 9, but
// not when two hold the title with 9 and 8. A missing size equals another missing size, so
// NoSizeMatchesNoSize picks "/new/2" although two share the title. A name that is a number is not
// turned into text.
const MatchCase kMatchCases[] = {
    {"MovedSameTitleAndSize", {{"/old/x", {{"n", "X"}, {"s", 5}}}}, {{"/new/x", "X", 5}}, "/new/x"},
    {"LaterKeyWins",
     {{"/old/x", {{"n", "X"}, {"s", 5}}}},
     {{"/new/1", "X", 5}, {"/new/2", "X", 5}},
     "/new/2"},
    {"RenamedSizeKnownOneHolder",
     {{"/old/x", {{"n", "X"}, {"s", 5}}}},
     {{"/new/x", "X", 9}},
     "/new/x"},
    {"OtherSizeTwoHolders",
     {{"/old/x", {{"n", "X"}, {"s", 5}}}},
     {{"/new/1", "X", 9}, {"/new/2", "X", 8}},
     nullptr},
    {"NoSizeMatchesNoSize",
     {{"/old/x", {{"n", "X"}}}},
     {{"/new/1", "X", 9}, {"/new/2", "X", std::nullopt}},
     "/new/2"},
    {"NoSizeTwoSized",
     {{"/old/x", {{"n", "X"}}}},
     {{"/new/1", "X", 9}, {"/new/2", "X", 8}},
     nullptr},
    {"TitleGone", {{"/old/x", {{"n", "X"}, {"s", 5}}}}, {{"/new/y", "Y", 5}}, nullptr},
    {"NameNotText", {{"/old/x", {{"n", 5}, {"s", 5}}}}, {{"/new/x", "5", 5}}, nullptr},
    {"VideosNotObject", Json::array({1}), {{"/new/x", "X", 5}}, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Cases, BackupMatchTest, ::testing::ValuesIn(kMatchCases),
                         testing_support::CaseName{});

// The same titles and sizes as A, B and C in kLibrary under other ids, so "/o/b" resolves to
// "/m/b.mkv". D is left out, and so is "/o/lost", which the tests use as the id that cannot be
// found.
const Json kVideos = {{"/o/a", {{"n", "A"}, {"s", 100}}},
                      {"/o/b", {{"n", "B"}, {"s", 200}}},
                      {"/o/c", {{"n", "C"}, {"s", 300}}}};

TEST_F(BackupServiceTest, RestoresFavoritesPlaylistsAndBookmarksOntoPresentIds) {
    // Bad elements are passed over one at a time without spoiling their neighbours. P keeps c and
    // loses "/o/lost" and 3; the entry whose name is 5 makes no playlist; Q has no items and
    // becomes an empty one. Of the bookmarks for a, 2000 and 9000 stay, while -5, 3.5 and "9" go.
    const Json doc = document(
        {{"videos", kVideos},
         {"favorites", {"/o/a", "/o/b", "/o/lost"}},
         {"playlists",
          {{{"name", "P"}, {"items", {"/o/c", "/o/lost", 3}}}, {{"name", 5}}, {{"name", "Q"}}}},
         {"bookmarks", {{"/o/a", {2000, -5, 3.5, "9", 9000}}, {"/o/lost", {1}}, {"/o/b", 7}}}});
    const BackupResult result = restore(doc);
    // Two favorites, two playlists, then the missing count. It is 3 although "/o/lost" is a single
    // id, since it stands in three places: the number does not count distinct ids.
    EXPECT_EQ(result, (BackupResult{2, 2, 3}));
    EXPECT_EQ(FavoritesStore::all(), QStringList({u"/m/a.mkv"_s, u"/m/b.mkv"_s}));
    const QList<Playlist> lists = PlaylistStore::videos().all();
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].name, u"P"_s);
    EXPECT_EQ(lists[0].items, QStringList({u"/m/c.mkv"_s}));
    EXPECT_EQ(lists[1].name, u"Q"_s);
    EXPECT_TRUE(lists[1].items.isEmpty());
    const auto marks = VideoMemoryStore::allBookmarks();
    // Only a has an entry: "/o/lost" has no video here, and the value for b is a number where a
    // list belongs.
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.value(u"/m/a.mkv"_s),
              (VideoMemoryStore::Bookmarks{std::chrono::milliseconds(2000),
                                           std::chrono::milliseconds(9000)}));
}

// The first run fills the existing "Old" by name and creates "New"; the second finds both, along
// with their items, the favorite and the bookmark, and leaves every stored value as it was.
TEST_F(BackupServiceTest, RestoringTwiceAddsNothingTheSecondTime) {
    const Playlist existing = runTask(PlaylistStore::videos().create(u"Old"_s));
    const Json doc = document(
        {{"videos", kVideos},
         {"favorites", {"/o/a"}},
         {"playlists",
          {{{"name", "Old"}, {"items", {"/o/b"}}}, {{"name", "New"}, {"items", {"/o/c", "/o/a"}}}}},
         {"bookmarks", {{"/o/c", {4000}}}}});
    const BackupResult first = restore(doc);
    const auto afterFirst = snapshot(prefs.store());
    const BackupResult second = restore(doc);
    EXPECT_EQ(first, (BackupResult{1, 2, 0}));
    // The counts describe what the document brought onto this library, not what was newly added,
    // so the second run reports the same numbers.
    EXPECT_EQ(second, first);
    EXPECT_EQ(snapshot(prefs.store()), afterFirst);
    const QList<Playlist> lists = PlaylistStore::videos().all();
    ASSERT_EQ(lists.size(), 2);
    // The id is unchanged, which shows that the playlist was extended in place and not replaced by
    // a new one of the same name.
    EXPECT_EQ(lists[0].id, existing.id);
    EXPECT_EQ(lists[0].items, QStringList({u"/m/b.mkv"_s}));
    EXPECT_EQ(lists[1].items, QStringList({u"/m/c.mkv"_s, u"/m/a.mkv"_s}));
}

// Matching by name must not take in a playlist that the same restore has just made, or the second
// "A" would vanish into the first.
TEST_F(BackupServiceTest, TwoEntriesOfOneNewNameMakeTwoPlaylists) {
    restore(document({{"playlists", {{{"name", "A"}}, {{"name", "A"}}}}}));
    const QList<Playlist> lists = PlaylistStore::videos().all();
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].name, u"A"_s);
    EXPECT_EQ(lists[1].name, u"A"_s);
    EXPECT_NE(lists[0].id, lists[1].id);
}

// 10500 lies 500 ms from the bookmark already there and is dropped; 12000 lies 2000 ms away and is
// added. A restore thus treats close positions as one bookmark.
TEST_F(BackupServiceTest, BookmarkNearAnExistingOneIsSkipped) {
    runTask(VideoMemoryStore::addBookmark(u"/m/a.mkv"_s, VideoMemoryStore::Position(10000)));
    restore(document({{"videos", kVideos}, {"bookmarks", {{"/o/a", {10500, 12000}}}}}));
    EXPECT_EQ(VideoMemoryStore::bookmarksFor(u"/m/a.mkv"_s),
              (VideoMemoryStore::Bookmarks{std::chrono::milliseconds(10000),
                                           std::chrono::milliseconds(12000)}));
}

struct SettingCase {
    const char* name;
    const char* key;
    Json value;
    std::optional<PreferenceValue> stored; // none: the setting stays as it was
};

class BackupSettingTest : public BackupServiceTest,
                          public ::testing::WithParamInterface<SettingCase> {};

// Each key starts with a value of its own type; the document brings one value for one key and a
// good value for another key, which must land whatever happens to the first.
TEST_P(BackupSettingTest, OnlyAValueOfTheKeysTypeThatItsReaderAcceptsIsStored) {
    const SettingCase& c = GetParam();
    const QString key = QString::fromUtf8(c.key);
    // The values differ from what the cases bring, so a refused value can be told from a stored
    // one. app_language has no entry, so a refused language must leave that key absent.
    const std::map<QString, PreferenceValue> initial = {
        {PreferenceKeys::librarySortOrder, u"date"_s},
        {PreferenceKeys::libraryListView, false},
        {shell_keys::themeMode, u"dark"_s},
        {shell_keys::themeAccent, qint64(2)},
        {PreferenceKeys::alwaysOpenExternally, false},
        {u"player_prefs_v1"_s, uR"({"speed":1})"_s},
        {u"opensubtitles_language"_s, u"en"_s},
    };
    for (const auto& [name, value] : initial) {
        prefs->set(name, value);
    }
    // The companion setting must be another key than the one under test, as an object holds one
    // value per key. The theme_mode cases therefore use the language as companion, and all the
    // others use the theme mode.
    const bool mode = key == shell_keys::themeMode;
    const QString other = mode ? shell_keys::appLanguage : shell_keys::themeMode;
    const QString good = mode ? u"en"_s : u"light"_s;
    const Json settings = {{c.key, c.value}, {other.toStdString(), good.toStdString()}};
    restore(document({{"settings", settings}}));
    const auto before = initial.find(key);
    // Three outcomes: the value the case stores, else the initial one, else nothing. An accent of
    // 8 leaves the initial 2, while the language "klingon" leaves no key.
    const std::optional<PreferenceValue> expected =
        c.stored ? c.stored
                 : (before == initial.end() ? std::nullopt
                                            : std::optional<PreferenceValue>(before->second));
    EXPECT_EQ(prefs->get(key), expected);
    EXPECT_EQ(prefs->getString(other), good);
}

// Names count only in their exact spelling and case, and an accent only as an integer from -1 to
// 7. AccentTooBig would turn into -1, an accepted accent, if it were narrowed to a signed 64-bit
// number before the range check. player_prefs_v1 has to be text that itself parses as a JSON
// object, so a real object is refused too. "de" passes as a subtitle language but not as an app
// language, since the two keys have separate checks.
const SettingCase kSettingCases[] = {
    {"SortName", "library_sort_order", "nameZA", u"nameZA"_s},
    {"SortUnknownName", "library_sort_order", "name", std::nullopt},
    {"SortNameOtherCase", "library_sort_order", "nameza", std::nullopt},
    {"SortNumber", "library_sort_order", 3, std::nullopt},
    {"ListViewFlag", "library_list_view", true, true},
    {"ListViewText", "library_list_view", "yes", std::nullopt},
    {"ModeName", "theme_mode", "black", u"black"_s},
    {"ModeUnknown", "theme_mode", "purple", std::nullopt},
    {"ModeOtherCase", "theme_mode", "Light", std::nullopt},
    {"ModeFlag", "theme_mode", false, std::nullopt},
    {"AccentSystem", "theme_accent", -1, qint64(-1)},
    {"AccentLast", "theme_accent", 7, qint64(7)},
    {"AccentPastTheLast", "theme_accent", 8, std::nullopt},
    {"AccentBelowSystem", "theme_accent", -2, std::nullopt},
    {"AccentFraction", "theme_accent", 2.5, std::nullopt},
    {"AccentText", "theme_accent", "4", std::nullopt},
    {"AccentTooBig", "theme_accent", Json(18446744073709551615ull), std::nullopt},
    {"LanguageText", "app_language", "en", u"en"_s},
    {"LanguageThreeLetterCode", "app_language", "eng", u"eng"_s},
    {"LanguageNotOffered", "app_language", "de", std::nullopt},
    {"LanguageNoCode", "app_language", "klingon", std::nullopt},
    {"ExternallyNull", "always_open_externally", nullptr, std::nullopt},
    {"ExternallyFlag", "always_open_externally", true, true},
    {"PrefsObjectText", "player_prefs_v1", R"({"speed":2})", uR"({"speed":2})"_s},
    {"PrefsNotJson", "player_prefs_v1", "{speed", std::nullopt},
    {"PrefsArrayText", "player_prefs_v1", "[1]", std::nullopt},
    {"PrefsObject", "player_prefs_v1", Json::object({{"speed", 2}}), std::nullopt},
    {"SubtitleLanguageList", "opensubtitles_language", Json::array({"en"}), std::nullopt},
    {"SubtitleLanguage", "opensubtitles_language", "de", u"de"_s},
};
INSTANTIATE_TEST_SUITE_P(Cases, BackupSettingTest, ::testing::ValuesIn(kSettingCases),
                         testing_support::CaseName{});

TEST_F(BackupServiceTest, HistoryGoesThroughItsStoreWithoutHeaders) {
    prefs->setString(PreferenceKeys::streamHistory,
                     QString::fromUtf8(R"([{"url":"https://old/x"}])"));
    // The store is one instance for the whole process and earlier tests may have raised its
    // revision, so only the change is checked.
    const int revision = StreamHistoryStore::instance()->revision();
    const Json history = Json::array(
        {{{"url", "https://tv/a"}, {"h", {{"Cookie", "stolen"}}}, {"name", "A"}, {"pin", true}},
         {{"url", "file:///etc/passwd"}},
         {{"url", "javascript:alert(1)"}},
         {{"name", "no url"}},
         {{"url", "rtsp://cam/b"}}});
    restore(document({{"settings",
                       {{"stream_history_v2", history.dump()},
                        {"stream_history_v1", {"http://legacy/c", "ftp://x/y", 5}}}}}));
    EXPECT_GT(StreamHistoryStore::instance()->revision(), revision);
    const QList<StreamEntry> entries = StreamHistoryStore::entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].url, u"https://tv/a"_s);
    EXPECT_TRUE(entries[0].pinned);
    EXPECT_TRUE(entries[0].headers.isEmpty());
    EXPECT_EQ(entries[1].url, u"rtsp://cam/b"_s);
    EXPECT_EQ(entries[2].url, u"http://legacy/c"_s);
    // The legacy list is merged into the current key and must not be written back under its own.
    EXPECT_FALSE(prefs->contains(PreferenceKeys::streamHistoryLegacy));
    EXPECT_FALSE(prefs->getString(PreferenceKeys::streamHistory)->contains(u"stolen"_s));
}

// An object where a list belongs is ignored. The old text must stay exactly as it was, since
// treating the value as an empty list would wipe the history.
TEST_F(BackupServiceTest, AHistoryTextThatIsNoArrayLeavesTheHistory) {
    prefs->setString(PreferenceKeys::streamHistory,
                     QString::fromUtf8(R"([{"url":"https://old/x"}])"));
    restore(document({{"settings", {{"stream_history_v2", R"({"url":"https://tv/a"})"}}}}));
    EXPECT_EQ(prefs->getString(PreferenceKeys::streamHistory),
              QString::fromUtf8(R"([{"url":"https://old/x"}])"));
}

TEST_F(BackupServiceTest, ARefusedCommitChangesNoKey) {
    runTask(FavoritesStore::addAll({u"/m/old.mkv"_s}));
    prefs->setString(shell_keys::themeMode, u"dark"_s);
    const auto before = snapshot(prefs.store());
    // Refuses every write from here on. It has to come after the set-up above, which needs its own
    // writes to succeed, and after the snapshot.
    prefs->setFailureInjector([](const auto&) { return true; });
    // Touches settings, history, favorites, playlists and bookmarks together, so a part written
    // outside the single transaction would show in the snapshot.
    const Json doc = document({{"settings", {{"theme_mode", "light"}, {"stream_history_v2", "[]"}}},
                               {"videos", kVideos},
                               {"favorites", {"/o/a"}},
                               {"playlists", {{{"name", "P"}, {"items", {"/o/b"}}}}},
                               {"bookmarks", {{"/o/c", {4000}}}}});
    const int revision = StreamHistoryStore::instance()->revision();
    EXPECT_THROW(restore(doc), PreferenceWriteError);
    prefs->setFailureInjector({});
    EXPECT_EQ(snapshot(prefs.store()), before);
    // The revision must not move either, or whoever watches the history would be told of a change
    // that was never stored.
    EXPECT_EQ(StreamHistoryStore::instance()->revision(), revision);
}

// A library of 1,000 videos and a document at every limit: 10,000 playlists of 10 items each
// (100,000 in all) with names of 200 characters.
QList<BackupVideo> largeLibrary() {
    QList<BackupVideo> library;
    for (int i = 0; i < 1000; ++i) {
        // Titles and sizes must agree with documentAtTheLimits: for i = 42 both sides have "Video
        // 42" and 1042, so "/o/42" resolves to "/m/42.mkv".
        library.append({u"/m/%1.mkv"_s.arg(i), u"Video %1"_s.arg(i), 1000 + i});
    }
    return library;
}

Json documentAtTheLimits() {
    Json videos = Json::object();
    for (int i = 0; i < 1000; ++i) {
        videos["/o/" + std::to_string(i)] = {{"n", "Video " + std::to_string(i)}, {"s", 1000 + i}};
    }
    Json playlists = Json::array();
    for (int p = 0; p < BackupDocument::kMaxPlaylists; ++p) {
        Json items = Json::array();
        for (int k = 0; k < 10; ++k) {
            // The steps k * 97 run from 0 to 873 and stay below 1000, so a playlist's ten items
            // are all different. Playlist 42 starts with 42, 139 and 236; playlist 200 wraps at
            // its last item, 1073 becoming 73.
            items.push_back("/o/" + std::to_string((p + k * 97) % 1000));
        }
        std::string name = "List " + std::to_string(p) + " ";
        // Pads the name to the full length: "List 9999 " has 10 characters and gets 190 more. The
        // number in front keeps the names distinct, so each entry has a playlist of its own to
        // find on the second restore.
        name.resize(BackupDocument::kMaxNameLength, 'x');
        playlists.push_back({{"name", name}, {"items", items}});
    }
    return document({{"videos", videos}, {"playlists", playlists}});
}

// Staging used to scan every playlist for each entry on the UI thread (10,000 entries held the
// window for seconds). A 50 ms timer must keep ticking through a restore onto an empty store and
// again onto the full one; the bound leaves room for a loaded machine under sanitizers.
TEST_F(BackupServiceTest, TheLimitsWorthRestoresWhileTheEventLoopAnswers) {
    const QList<BackupVideo> library = largeLibrary();
    const QByteArray doc = text(documentAtTheLimits());
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(50);
    // restart() returns the time since the previous tick and starts anew. If the restore blocks
    // the loop, the next tick comes late and the gap shows it.
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start();
    const BackupResult first = runTask(BackupService::restore(doc, library), 60s);
    // The second run finds all the playlists present, so it takes the path that looks up and
    // compares existing ones rather than creating them.
    const BackupResult again = runTask(BackupService::restore(doc, library), 60s);
    ticker.stop();
    // Counts the stretch after the last tick too. A block at the very end of a restore would
    // otherwise go unseen, as no tick follows it.
    longestGap = std::max(longestGap, sinceTick.elapsed());

    EXPECT_EQ(first, (BackupResult{0, BackupDocument::kMaxPlaylists, 0}));
    EXPECT_EQ(again, first);
    const QList<Playlist> lists = PlaylistStore::videos().all();
    ASSERT_EQ(lists.size(), BackupDocument::kMaxPlaylists);
    EXPECT_EQ(lists[42].items.size(), 10);
    // For playlist 42 the first item has k = 0, which is "/o/42" and resolves to "/m/42.mkv".
    EXPECT_EQ(lists[42].items.front(), u"/m/42.mkv"_s);
    EXPECT_TRUE(lists.back().name.startsWith(u"List 9999 x"_s));
    EXPECT_LT(longestGap, 1500) << "the event loop stood still for " << longestGap << " ms";
}

// The playlists come from a function so that a large document is built only when its case runs,
// not for the whole table at program start.
struct LimitCase {
    const char* name;
    std::function<Json()> playlists;
    bool accepted;
};

class BackupLimitTest : public BackupServiceTest,
                        public ::testing::WithParamInterface<LimitCase> {};

TEST_P(BackupLimitTest, ADocumentPastALimitIsNoBackup) {
    // The document has no "videos", so not one item can be matched. Accepted cases show that
    // unmatched items are no reason to refuse a document; only the limits are.
    const QByteArray input = text(document({{"playlists", GetParam().playlists()}}));
    if (GetParam().accepted) {
        EXPECT_NO_THROW(runTask(BackupService::restore(input, kLibrary), 60s));
    } else {
        const auto before = snapshot(prefs.store());
        EXPECT_THROW(runTask(BackupService::restore(input, kLibrary), 60s), BackupFormatException);
        EXPECT_EQ(snapshot(prefs.store()), before);
    }
}

// All the playlists get the same name and the same items, so the total number of items is count *
// itemsEach.
Json playlistsOf(int count, int itemsEach, std::string name = "P") {
    Json items = Json::array();
    for (int k = 0; k < itemsEach; ++k) {
        items.push_back("/o/" + std::to_string(k));
    }
    Json playlists = Json::array();
    for (int p = 0; p < count; ++p) {
        playlists.push_back({{"name", name}, {"items", items}});
    }
    return playlists;
}

// Takes a string and not a char, because an emoji is several bytes long in UTF-8.
std::string repeated(const char* piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The item limit holds for the sum over all playlists: two of 50,001 make 100,002 and are refused,
// while two of 50,000 reach the limit exactly and pass. Names are measured in characters, not
// UTF-16 units: the emoji takes two units, so 200 of them pass where a count of units would see
// 400.
const LimitCase kLimitCases[] = {
    {"OnePlaylistTooMany", [] { return playlistsOf(BackupDocument::kMaxPlaylists + 1, 0); }, false},
    // Elements that are no playlist still count: the limit bounds the document, not the result.
    {"NoPlaylistElementsCountToo",
     [] { return Json(std::vector<int>(BackupDocument::kMaxPlaylists + 1, 1)); }, false},
    {"OneItemTooMany", [] { return playlistsOf(2, BackupDocument::kMaxPlaylistItems / 2 + 1); },
     false},
    {"AllTheItems", [] { return playlistsOf(2, BackupDocument::kMaxPlaylistItems / 2); }, true},
    {"NameOfTheMostLetters", [] { return playlistsOf(1, 1, repeated("n", 200)); }, true},
    {"NameOneLetterLonger", [] { return playlistsOf(1, 1, repeated("n", 201)); }, false},
    // 400 UTF-16 units, 200 characters.
    {"NameOfTheMostEmoji", [] { return playlistsOf(1, 1, repeated("\U0001F3AC", 200)); }, true},
    {"NameOneEmojiLonger", [] { return playlistsOf(1, 1, repeated("\U0001F3AC", 201)); }, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, BackupLimitTest, ::testing::ValuesIn(kLimitCases),
                         testing_support::CaseName{});

// a is found again by title and size, d by title with the size missing on both sides. The ids
// changed for both.
TEST_F(BackupServiceTest, ExportThenRestoreOnAnotherMachineFindsMovedVideos) {
    runTask(FavoritesStore::addAll({u"/m/a.mkv"_s, u"/m/d.mkv"_s}));
    const QByteArray doc = runTask(BackupService::exportDocument(kLibrary));
    // From here on the stores work on fresh preferences, so this must come after the export, which
    // reads the first ones.
    testing_support::TemporaryPreferences other;
    const QList<BackupVideo> moved = {{u"/n/a.mkv"_s, u"A"_s, 100},
                                      {u"/n/d.mkv"_s, u"D"_s, std::nullopt}};
    const BackupResult result = runTask(BackupService::restore(doc, moved));
    EXPECT_EQ(result, (BackupResult{2, 0, 0}));
    EXPECT_EQ(FavoritesStore::all(), QStringList({u"/n/a.mkv"_s, u"/n/d.mkv"_s}));
}

} // namespace
