// The preferences database written through the stores holds every key in its documented form,
// checked by reading the rows back raw from the file.

#include "app/account/settings_service.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/network/pinned_server_store.h"
#include "app/network/stream_history_store.h"
#include "app/network/stream_progress_store.h"
#include "app/stores/preference_keys.h"

#include "store_test.h"

#include "support/case_name.h"

#include <qcoro/qcorotimer.h>

namespace store_test {
namespace {

// A number with a fraction part or exponent is parsed as floating point and fails here, so 5
// passes and 5.0 does not.
bool isInteger(const Json& value) {
    return value.is_number_integer();
}

// Equal size together with the presence of every listed member rules out extra members, provided
// the list names no member twice. A value that is not an object fails before any look-up.
bool hasExactly(const Json& object, std::initializer_list<const char*> members) {
    if (!object.is_object() || object.size() != members.size()) {
        return false;
    }
    return std::all_of(members.begin(), members.end(),
                       [&](const char* member) { return object.contains(member); });
}

// One expected row of the preferences table. An empty form means that only the presence and the
// type of the row are checked.
struct FormCase {
    const char* name;
    QString key;
    const char* type;
    // Checks the value as stored (the JSON text parsed, or the raw text for other types).
    std::function<bool(const QString& raw)> form;
};

// Parses without exceptions, so a text that is not JSON simply yields false and the test can print
// the raw value in its failure message. The check runs only on a parsed value.
bool jsonForm(const QString& raw, const std::function<bool(const Json&)>& check) {
    const QByteArray utf8 = raw.toUtf8();
    const Json json = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    return !json.is_discarded() && check(json);
}

// The expected values are those that useEveryStore writes, so a change to the session there
// usually needs a matching change here.
std::vector<FormCase> formCases() {
    return {
        {"RecentVideos", PreferenceKeys::recentOpened, "string",
         [](const QString& raw) {
             // The latest opened video stands first. The session opens v1, gives it position 4000
             // of 9000 and then opens v2, so v2 is at index 0 and the progress is found at index
             // 1.
             return jsonForm(raw, [](const Json& j) {
                 return j.is_array() && j.size() == 2 &&
                        hasExactly(j[0], {"id", "name", "time", "pos", "dur"}) &&
                        j[0]["id"] == "v2" && isInteger(j[0]["time"]) && j[1]["pos"] == 4000 &&
                        j[1]["dur"] == 9000;
             });
         }},
        {"StreamProgress", PreferenceKeys::streamProgress, "string",
         [](const QString& raw) {
             // Each address maps to a two-element array, position before duration, as in the save
             // of 1500 and 60000.
             return jsonForm(raw, [](const Json& j) {
                 return j.is_object() && j.size() == 1 &&
                        j["http://s.example/a"] == Json::array({1500, 60000});
             });
         }},
        {"StreamHistory", PreferenceKeys::streamHistory, "string",
         [](const QString& raw) {
             // The braces around the Referer pair build a JSON object, because nlohmann::json
             // turns a list of pairs that start with a string into one.
             return jsonForm(raw, [](const Json& j) {
                 return j.is_array() && j.size() == 1 &&
                        hasExactly(j[0], {"url", "name", "pin", "h", "list"}) &&
                        j[0]["h"] == Json{{"Referer", "x"}} && j[0]["pin"] == true;
             });
         }},
        {"PinnedServers", PreferenceKeys::dlnaPinned, "string_list", {}},
        {"HiddenFolderIds", PreferenceKeys::hiddenFolderIds, "string_list", {}},
        {"PinSalt", PreferenceKeys::pinSalt, "string",
         [](const QString& raw) {
             // Base64 writes every started group of 3 bytes as 4 characters, so 16 bytes take 6
             // groups and 24 characters, padding included.
             return raw.size() == 24 && QByteArray::fromBase64(raw.toLatin1()).size() == 16;
         }},
        {"PinHash", PreferenceKeys::pinHash, "string",
         [](const QString& raw) {
             // By the same rule 32 bytes take 11 groups, which gives 44 characters.
             return raw.size() == 44 && QByteArray::fromBase64(raw.toLatin1()).size() == 32;
         }},
        {"PinFailures", PreferenceKeys::pinFailures, "int",
         [](const QString& raw) { return raw == QStringLiteral("1"); }},
        {"PinRecoveryAccount", PreferenceKeys::pinRecoveryAccount, "string",
         [](const QString& raw) { return raw == QStringLiteral("uid-7"); }},
        {"VideoPlaylists", PreferenceKeys::videoPlaylists, "string",
         [](const QString& raw) {
             // The items keep the order in which addVideos received them.
             return jsonForm(raw, [](const Json& j) {
                 return j.is_array() && j.size() == 1 &&
                        hasExactly(j[0], {"id", "name", "items"}) &&
                        j[0]["items"] == Json::array({"v1", "v2"});
             });
         }},
        {"MusicPlaylists", PreferenceKeys::musicPlaylists, "string",
         [](const QString& raw) {
             // A playlist without any items still stores an empty array and does not leave the
             // member out.
             return jsonForm(raw, [](const Json& j) {
                 return j.is_array() && j.size() == 1 && j[0]["items"] == Json::array();
             });
         }},
        {"VideoChoices", PreferenceKeys::videoChoices, "string",
         [](const QString& raw) {
             // Both choices for v1 share one object: the text 2 comes from setAudioTrack, and id:3
             // from embeddedSubtitle with the text 3.
             return jsonForm(raw, [](const Json& j) {
                 const Json& v = j["v1"];
                 return j.size() == 1 && hasExactly(v, {"a", "t", "s"}) && v["a"] == "2" &&
                        v["s"] == "id:3" && isInteger(v["t"]);
             });
         }},
        {"VideoBookmarks", PreferenceKeys::videoBookmarks, "string",
         [](const QString& raw) {
             // The session adds the bookmark at 65 seconds before the one at 5 seconds, so this
             // also checks that they are stored in ascending order, in milliseconds.
             return jsonForm(raw, [](const Json& j) {
                 return j.size() == 1 && j["v1"] == Json::array({5000, 65000});
             });
         }},
        {"Favorites", PreferenceKeys::favoriteVideoIds, "string_list", {}},
        {"AlwaysOpenExternally", PreferenceKeys::alwaysOpenExternally, "bool",
         [](const QString& raw) { return raw == QStringLiteral("1"); }},
        {"ManageMediaOffered", PreferenceKeys::manageMediaOffered, "bool",
         [](const QString& raw) { return raw == QStringLiteral("1"); }},
    };
}

// Writes one of everything through the stores, as a user session would.
class StoreSession : public StoreTest {
protected:
    // The cheap key derivation has to be in place before the session runs, because the session
    // sets and checks a PIN. One iteration keeps this fast, and the iteration count does not
    // change the length of the hash. StoreTest::TearDown removes the hook again.
    void SetUp() override {
        StoreTest::SetUp();
        HiddenFoldersStore::setKeyDerivationForTesting([](QString salt, QString pin) {
            // The inner lambda is the coroutine. It captures nothing and receives the strings by
            // value, so they live in its frame and not in the outer lambda, which returns at once.
            return [](QString s, QString p) -> QCoro::Task<QString> {
                co_return HiddenFoldersStore::pbkdf2(s, p, 1);
            }(std::move(salt), std::move(pin));
        });
        useEveryStore();
    }

    void useEveryStore();

    // The fixture time at which the last allowed wrong PIN was entered, from which the expected
    // end of the lockout is calculated.
    qint64 lockedAt = 0;
};

// The order of the calls matters, because the form table expects the state that the whole sequence
// leaves behind.
void StoreSession::useEveryStore() {
    using testing_support::runTask;
    using namespace std::chrono_literals;
    runTask(RecentStore::recordOpened(QStringLiteral("v1"), QStringLiteral("One")));
    runTask(RecentStore::updateProgress(QStringLiteral("v1"), 4000, 9000));
    // Opened after v1 so that the table can tell the newest entry from the older one.
    runTask(RecentStore::recordOpened(QStringLiteral("v2"), QStringLiteral("Two")));
    runTask(StreamProgressStore::save(QStringLiteral("http://s.example/a"), 1500, 60000));
    runTask(StreamHistoryStore::add(
        QStringLiteral("http://s.example/list.m3u"),
        {.name = QStringLiteral("TV"),
         .headers = StreamEntry::Headers{{QStringLiteral("Referer"), QStringLiteral("x")}},
         .playlist = true}));
    // Pinning comes after adding, since pinning an address the history does not hold writes
    // nothing.
    runTask(StreamHistoryStore::setPinned(QStringLiteral("http://s.example/list.m3u"), true));
    runTask(PinnedServerStore::toggle(QStringLiteral("uuid:server")));
    runTask(HiddenFoldersStore::setHidden(QStringLiteral("/videos/private"), true));
    runTask(HiddenFoldersStore::setPin(QStringLiteral("1234")));
    // The clock stands still during these attempts, so all of them carry the same time and the
    // last one reaches the failure limit.
    for (int attempt = 0; attempt < HiddenFoldersStore::kMaxFailures; ++attempt) {
        runTask(HiddenFoldersStore::checkPin(QStringLiteral("0000")));
    }
    // Taken before the clock moves on; afterwards it would name the end of the lockout and not its
    // start.
    lockedAt = nowMs();
    advance(HiddenFoldersStore::kLockout);
    // With the lockout over, this wrong PIN is counted from the beginning again, which is why the
    // PinFailures row expects 1 and not the limit plus one.
    runTask(HiddenFoldersStore::checkPin(QStringLiteral("0000")));
    runTask(HiddenFoldersStore::setRecoveryAccount(QStringLiteral("uid-7")));
    // The new playlist is kept because addVideos needs its id.
    const Playlist films = runTask(PlaylistStore::videos().create(QStringLiteral("Films")));
    runTask(
        PlaylistStore::videos().addVideos(films.id, {QStringLiteral("v1"), QStringLiteral("v2")}));
    runTask(PlaylistStore::music().create(QStringLiteral("Songs")));
    runTask(VideoMemoryStore::setAudioTrack(QStringLiteral("v1"), QStringLiteral("2")));
    runTask(VideoMemoryStore::setSubtitle(QStringLiteral("v1"),
                                          VideoChoices::embeddedSubtitle(QStringLiteral("3"))));
    // Added in descending order on purpose, as the stored form is expected to be sorted.
    runTask(VideoMemoryStore::addBookmark(QStringLiteral("v1"), 65s));
    runTask(VideoMemoryStore::addBookmark(QStringLiteral("v1"), 5s));
    runTask(FavoritesStore::toggle(QStringLiteral("v1")));
    runTask(SettingsService::setAlwaysOpenExternally(true));
    runTask(SettingsService::setManageMediaOffered());
}

// The session runs in SetUp, so each row of the table gets a freshly written database of its own.
class StoredForms : public StoreSession, public ::testing::WithParamInterface<FormCase> {};

TEST_P(StoredForms, EveryKeyHoldsItsDocumentedForm) {
    const auto row = raw(GetParam().key);
    // The assertion ends the test when the row is missing, before the lines below dereference it.
    ASSERT_TRUE(row) << GetParam().key.toStdString() << " was not written";
    EXPECT_EQ(row->type, QString::fromUtf8(GetParam().type));
    if (GetParam().form) {
        EXPECT_TRUE(GetParam().form(row->value)) << row->value.toStdString();
    }
}

// The session makes one more wrong attempt after the lockout has passed, so this also shows that
// the stored end stays as it was. For a lockout that began at time T the row holds T plus the
// length of the lockout.
TEST_F(StoreSession, StoresTheEndOfTheLockoutAsMillisecondsSinceTheEpoch) {
    const auto row = raw(PreferenceKeys::pinLockedUntil);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->type, QStringLiteral("int"));
    EXPECT_EQ(row->value, QString::number(lockedAt + HiddenFoldersStore::kLockout.count()));
}

INSTANTIATE_TEST_SUITE_P(Keys, StoredForms, ::testing::ValuesIn(formCases()),
                         testing_support::CaseName{});

// The counterpart of the StoredForms test: that one fails when an expected key is missing, this
// one when the session writes a key that nobody listed.
TEST_F(StoreSession, WritesNoKeyOutsideTheDocumentedOnes) {
    QStringList documented;
    for (const FormCase& form : formCases()) {
        documented.append(form.key);
    }
    // This key has no row in the table because its expected value depends on the fixture's clock;
    // the test above covers it.
    documented.append(PreferenceKeys::pinLockedUntil);
    for (const QString& key : prefs().keys()) {
        EXPECT_TRUE(documented.contains(key)) << key.toStdString();
    }
}

} // namespace
} // namespace store_test
