// Damaged stored values: what a store cannot read is kept aside, in the same transaction as the
// write that replaces it, and every element that can be read survives that write.

#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/preference_write_error.h"

#include "store_cases.h"
#include "store_test.h"

#include "support/case_name.h"

namespace store_test {
namespace {

// One damaged value and the write that meets it: the tests put the stored value under the key, run
// the write, and let expectSurvivors look at the stores afterwards.
struct DamageCase {
    const char* name;
    QString key;
    PreferenceValue stored;
    // A function rather than a task, because a task can be run once only and starts when it is
    // made; the tests need to choose the moment, and one of them writes twice.
    std::function<QCoro::Task<void>()> write;
    // Checks what must have survived the write.
    std::function<void()> expectSurvivors;
};

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

template <class T, class F> QStringList mapped(const QList<T>& list, F field) {
    QStringList out;
    for (const T& item : list) {
        out.append(field(item));
    }
    return out;
}

QStringList recentIds() {
    return mapped(RecentStore::all(), [](const RecentEntry& e) { return e.assetId; });
}
QStringList historyUrls() {
    return mapped(StreamHistoryStore::entries(), [](const StreamEntry& e) { return e.url; });
}
QStringList playlistNames(PlaylistStore& store) {
    return mapped(store.all(), [](const Playlist& p) { return p.name; });
}

std::vector<DamageCase> damageCases() {
    using namespace std::chrono_literals;
    // Captures nothing and is copied into the checks by [=], because they run after damageCases()
    // has returned.
    const auto ids = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* id : list) {
            out.append(QString::fromUtf8(id));
        }
        return out;
    };
    return {
        {"RecentOneElementWithoutId", PreferenceKeys::recentOpened,
         text(R"([{"id":"v1","name":"One","time":1000,"pos":5000,"dur":60000},)"
              R"({"name":"no id"},{"id":"v2","pos":"7"}])"),
         [] { return RecentStore::recordOpened(QStringLiteral("v3"), QStringLiteral("Three")); },
         [=] {
             // The new v3 comes first and the two readable elements keep their order. Only the
             // element without an id is dropped; v2 stays although its position is text and not a
             // number.
             EXPECT_EQ(recentIds(), ids({"v3", "v1", "v2"}));
             EXPECT_EQ(RecentStore::progressFor(QStringLiteral("v1"))->pos, 5000);
         }},
        {"RecentObjectForArray", PreferenceKeys::recentOpened, text(R"({"id":"v1"})"),
         [] { return RecentStore::recordOpened(QStringLiteral("v3"), QStringLiteral("Three")); },
         [=] { EXPECT_EQ(recentIds(), ids({"v3"})); }},
        {"StreamHistoryElementsWithoutUrlOrWithABadName", PreferenceKeys::streamHistory,
         text(R"([{"url":"http://a.example/x","pin":true},{"name":"no url"},)"
              R"({"url":"http://b.example/y","name":5},{"url":"http://c.example/z"}])"),
         [] { return StreamHistoryStore::add(QStringLiteral("http://d.example/w")); },
         [=] {
             // Of the four stored elements only the one without a url is lost; the name 5 does not
             // cost its element its place. The pinned entry stays ahead of the new one: a, then d,
             // then b and c.
             EXPECT_EQ(historyUrls(), ids({"http://a.example/x", "http://d.example/w",
                                           "http://b.example/y", "http://c.example/z"}));
         }},
        {"StreamHistoryNotJson", PreferenceKeys::streamHistory, text("not json"),
         [] { return StreamHistoryStore::add(QStringLiteral("http://d.example/w")); },
         [=] { EXPECT_EQ(historyUrls(), ids({"http://d.example/w"})); }},
        {"LegacyStreamHistoryOfAnotherType", PreferenceKeys::streamHistoryLegacy,
         text("http://old.example/a"),
         [] { return StreamHistoryStore::add(QStringLiteral("http://d.example/w")); },
         [=] { EXPECT_EQ(historyUrls(), ids({"http://d.example/w"})); }},
        {"StreamProgressArrayForObject", PreferenceKeys::streamProgress, text("[1,2]"),
         [] { return StreamProgressStore::save(QStringLiteral("http://a.example/x"), 1, 2); },
         [=] {
             EXPECT_EQ(StreamProgressStore::progressFor(QStringLiteral("http://a.example/x")),
                       (StreamProgress{1, 2}));
         }},
        {"PlaylistsOneElementWithoutIdOneBadItem", PreferenceKeys::videoPlaylists,
         text(R"([{"id":"1","name":"A","items":["x","y"]},{"name":"no id"},)"
              R"({"id":"2","name":"B","items":["z",3]}])"),
         [] { return PlaylistStore::videos().remove(QStringLiteral("none")); },
         [=] {
             // Removing an id that does not exist still rewrites the list, which is what moves the
             // damaged value aside. Damage inside an element costs only the bad item: B keeps z
             // and loses 3.
             EXPECT_EQ(playlistNames(PlaylistStore::videos()), ids({"A", "B"}));
             EXPECT_EQ(PlaylistStore::videos().byId(QStringLiteral("2"))->items, ids({"z"}));
         }},
        {"PlaylistsObjectForArray", PreferenceKeys::videoPlaylists, text("{}"),
         [] { return PlaylistStore::videos().remove(QStringLiteral("none")); },
         [=] { EXPECT_TRUE(PlaylistStore::videos().all().isEmpty()); }},
        {"MusicPlaylistsNotJson", PreferenceKeys::musicPlaylists, text("[{"),
         [] { return PlaylistStore::music().remove(QStringLiteral("none")); },
         [=] { EXPECT_TRUE(PlaylistStore::music().all().isEmpty()); }},
        {"VideoChoicesMemberNotAnObject", PreferenceKeys::videoChoices,
         text(R"({"v1":{"a":"1","t":1},"v2":7})"),
         [] { return VideoMemoryStore::setAudioTrack(QStringLiteral("v2"), QStringLiteral("3")); },
         [=] {
             // Member v1 comes through the write to v2 unchanged, and the 7 stored for v2 gives
             // way to a proper set of choices.
             EXPECT_EQ(VideoMemoryStore::choicesFor(QStringLiteral("v1")).audioTrack,
                       QStringLiteral("1"));
             EXPECT_EQ(VideoMemoryStore::choicesFor(QStringLiteral("v2")).audioTrack,
                       QStringLiteral("3"));
         }},
        {"VideoChoicesArrayForObject", PreferenceKeys::videoChoices, text("[]"),
         [] { return VideoMemoryStore::setAudioTrack(QStringLiteral("v1"), QStringLiteral("3")); },
         [=] {
             EXPECT_EQ(VideoMemoryStore::choicesFor(QStringLiteral("v1")).audioTrack,
                       QStringLiteral("3"));
         }},
        {"BookmarkThatIsNotAnInteger", PreferenceKeys::videoBookmarks,
         text(R"({"v":[1000,"x",5000],"w":[2000]})"),
         [] { return VideoMemoryStore::addBookmark(QStringLiteral("v"), 9s); },
         [=] {
             // From [1000,"x",5000] the text is skipped, and the new 9 s joins the two readable
             // marks as 9000 ms. The marks of w, which the write was not about, survive as well.
             EXPECT_EQ(VideoMemoryStore::bookmarksFor(QStringLiteral("v")),
                       (VideoMemoryStore::Bookmarks{1000ms, 5000ms, 9000ms}));
             EXPECT_EQ(VideoMemoryStore::bookmarksFor(QStringLiteral("w")),
                       (VideoMemoryStore::Bookmarks{2000ms}));
         }},
        {"BookmarksJsonTextForObject", PreferenceKeys::videoBookmarks, text(R"("oops")"),
         [] { return VideoMemoryStore::addBookmark(QStringLiteral("v"), 9s); },
         [=] {
             EXPECT_EQ(VideoMemoryStore::bookmarksFor(QStringLiteral("v")),
                       (VideoMemoryStore::Bookmarks{9000ms}));
         }},
        {"FavoritesTextForList", PreferenceKeys::favoriteVideoIds, text("v1"),
         []() -> QCoro::Task<void> { co_await FavoritesStore::toggle(QStringLiteral("v2")); },
         [=] { EXPECT_EQ(FavoritesStore::all(), ids({"v2"})); }},
        {"CreatedFoldersTextForList", PreferenceKeys::createdFolders, text("Movies/A/"),
         [] { return CreatedFoldersStore::add(QStringLiteral("Movies/B/")); },
         [=] {
             EXPECT_EQ(StoredValue::readIdSet(PreferenceKeys::createdFolders).ids,
                       ids({"Movies/B/"}));
         }},
        {"HiddenFoldersIntegerForList", PreferenceKeys::hiddenFolderIds, qint64{5},
         [] { return HiddenFoldersStore::setHidden(QStringLiteral("/videos/a"), true); },
         [=] { EXPECT_EQ(HiddenFoldersStore::hiddenFolderIds(), ids({"/videos/a"})); }},
        {"PinnedServersBooleanForList", PreferenceKeys::dlnaPinned, true,
         []() -> QCoro::Task<void> {
             // The wrapping coroutine drops whatever toggle() gives back, since DamageCase::write
             // needs a Task<void>.
             co_await PinnedServerStore::toggle(QStringLiteral("uuid:1"));
         },
         [=] { EXPECT_EQ(PinnedServerStore::all(), ids({"uuid:1"})); }},
    };
}

// Puts every row of damageCases() through four questions: what a successful write, mere reading, a
// refused write and a second write each do to the damaged value.
class DamagedValue : public StoreTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    QString aside() const { return GetParam().key + PreferenceKeys::damagedSuffix; }
    // Matches by prefix, so it also finds copies whose key goes on after the suffix, such as the
    // one with a time that KeepAside expects.
    QStringList asideKeys() {
        QStringList keys = prefs().keys();
        keys.removeIf([&](const QString& key) { return !key.startsWith(aside()); });
        return keys;
    }
};

TEST_P(DamagedValue, TheNextWriteKeepsItAsideAndEveryReadableElementSurvives) {
    const DamageCase& damage = GetParam();
    ASSERT_TRUE(prefs().set(damage.key, damage.stored));
    run(damage.write());
    // The copy is the whole stored value, readable parts included, not just the parts that were
    // dropped.
    EXPECT_EQ(prefs().get(aside()), damage.stored);
    damage.expectSurvivors();
}

TEST_P(DamagedValue, ReadingAloneKeepsNothingAsideAndChangesNothing) {
    const DamageCase& damage = GetParam();
    ASSERT_TRUE(prefs().set(damage.key, damage.stored));
    // Counting starts after the set above, so that only commits caused by the reads would show.
    // The reads go over several stores in every case, whichever key is damaged.
    countCommits();
    (void)RecentStore::all();
    (void)StreamHistoryStore::entries();
    (void)PlaylistStore::videos().all();
    (void)VideoMemoryStore::allBookmarks();
    (void)FavoritesStore::all();
    EXPECT_EQ(commits(), 0);
    EXPECT_EQ(prefs().get(damage.key), damage.stored);
}

TEST_P(DamagedValue, ARefusedWriteKeepsTheDamagedValueWhereItWas) {
    const DamageCase& damage = GetParam();
    ASSERT_TRUE(prefs().set(damage.key, damage.stored));
    // Starts after the set above, so the commit that is refused is the store's own.
    countCommits({1});
    EXPECT_THROW(run(damage.write()), PreferenceWriteError);
    EXPECT_EQ(prefs().get(damage.key), damage.stored);
    // A copy left here would mean that keeping aside and writing were two commits, and that the
    // copy outlived the failed write.
    EXPECT_TRUE(asideKeys().isEmpty());
}

TEST_P(DamagedValue, IsKeptAsideOnceTheValueHasBeenRepaired) {
    const DamageCase& damage = GetParam();
    ASSERT_TRUE(prefs().set(damage.key, damage.stored));
    run(damage.write());
    // The first write left a readable value, so this one has nothing to keep aside; a second copy
    // would show up in asideKeys() under a longer key. In the toggle rows it takes the id out
    // again, which must make no difference.
    run(damage.write());
    EXPECT_EQ(asideKeys(), QStringList{aside()});
}

INSTANTIATE_TEST_SUITE_P(Stores, DamagedValue, ::testing::ValuesIn(damageCases()),
                         testing_support::CaseName{});

class KeepAside : public StoreTest {};

TEST_F(KeepAside, ASecondDamagedValueNeverOverwritesTheCopyKeptEarlier) {
    const QString key = PreferenceKeys::recentOpened;
    const QString aside = key + PreferenceKeys::damagedSuffix;
    // The first copy is put there by hand, so that the write below finds its usual place taken.
    ASSERT_TRUE(prefs().setString(aside, QStringLiteral("first damage")));
    ASSERT_TRUE(prefs().setString(key, QStringLiteral("second damage")));
    run(RecentStore::recordOpened(QStringLiteral("v"), QStringLiteral("V")));
    EXPECT_EQ(prefs().getString(aside), QStringLiteral("first damage"));
    // The second copy goes to the key of the first plus a dash and the time in milliseconds, so at
    // 1000 it would end in "-1000". Computing the key after the write works only while the test
    // clock stands still.
    const QString second = aside + u'-' + QString::number(nowMs());
    EXPECT_EQ(prefs().getString(second), QStringLiteral("second damage"));
}

TEST_F(KeepAside, AnAbsentKeyHasNothingToKeep) {
    PreferenceBatch batch;
    // Looks at the batch before any commit: for a key with no value no write may be queued.
    batch.keepAside(PreferenceKeys::recentOpened);
    EXPECT_TRUE(batch.isEmpty());
}

} // namespace
} // namespace store_test
