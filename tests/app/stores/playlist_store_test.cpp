/*
 * Drives PlaylistStore through its asynchronous changes and checks the list that ends up stored.
 * Most tests create a playlist, run a change to completion with run(), and read the result back
 * through all() or byId(). The clock moves just where a test advances it, so new ids can be
 * predicted to the microsecond. Two tests work on a Draft instead: a copy of the lists is staged,
 * put into a PreferenceBatch with stageWrite() and committed. The last groups check the JSON form
 * of a single Playlist, including what is lost when a member has the wrong type.
 */
#include "app/library/stores/playlist_store.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"

#include "store_test.h"

#include "support/case_name.h"
#include "support/gate.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace store_test {
namespace {

// Order and repeats are kept, which the tests on duplicate ids rely on.
QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items) {
        out.append(QString::fromUtf8(item));
    }
    return out;
}

// Lets addVideos(), which yields a count, fit the Task<void> signature of UnknownIdCase::change.
// The task is taken by value, so the coroutine owns it until the inner work is done.
QCoro::Task<void> discard(QCoro::Task<int> task) {
    co_await task;
}

class PlaylistStoreTest : public StoreTest {
protected:
    PlaylistStore& videos() { return PlaylistStore::videos(); }
    // Builds the id a creation is expected to take: milliseconds times 1000, plus an offset for
    // ids already in use. At 5 ms, micros() is "5000" and micros(2) is "5002".
    QString micros(qint64 offset = 0) const { return QString::number(nowMs() * 1000 + offset); }
};

TEST_F(PlaylistStoreTest, CreateTakesTheCurrentMicrosecondAndTheNextFreeOneOnACollision) {
    const Playlist first = run(videos().create(QStringLiteral("One")));
    EXPECT_EQ(first.id, micros());
    // Replaces the stored list with playlists on the current microsecond and the one after it. The
    // next creation has to step over both, so it lands on offset 2.
    setText(PreferenceKeys::videoPlaylists,
            (R"([{"id":")" + micros().toStdString() + R"(","items":[]},{"id":")" +
             micros(1).toStdString() + R"(","items":[]}])")
                .c_str());
    const Playlist third = run(videos().create(QStringLiteral("Three")));
    EXPECT_EQ(third.id, micros(2));
    EXPECT_EQ(third.name, QStringLiteral("Three"));
    EXPECT_TRUE(third.items.isEmpty());
    EXPECT_EQ(videos().all().back(), third);
}

TEST_F(PlaylistStoreTest, TwoCreatesStartedTogetherInOneMicrosecondGetTwoIds) {
    // Both tasks exist before either result is awaited, and the clock does not move between them.
    // An id picked from a list that lacks the other creation would come out the same twice.
    auto first = videos().create(QStringLiteral("A"));
    auto second = videos().create(QStringLiteral("B"));
    const Playlist a = run(std::move(first));
    const Playlist b = run(std::move(second));
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(videos().all(), (QList<Playlist>{a, b}));
}

TEST_F(PlaylistStoreTest, AddVideosAppendsOnlyNewIdsOnceAndCountsThem) {
    const Playlist playlist = run(videos().create(QStringLiteral("P")));
    // setOrder() serves as the seed here: it stores "b" although the playlist was empty, so it
    // replaces the items outright and does not merely rearrange them.
    run(videos().setOrder(playlist.id, list({"b"})));
    // Of the three ids, "b" is already stored and the second "a" repeats the first, which leaves
    // one addition.
    EXPECT_EQ(run(videos().addVideos(playlist.id, list({"a", "b", "a"}))), 1);
    EXPECT_EQ(videos().byId(playlist.id)->items, list({"b", "a"}));
}

TEST_F(PlaylistStoreTest, RemoveVideoRemovesEveryOccurrence) {
    const Playlist playlist = run(videos().create(QStringLiteral("P")));
    // setOrder() keeps repeated ids as given, so "a" really is stored three times before the
    // removal.
    run(videos().setOrder(playlist.id, list({"a", "b", "a", "c", "a"})));
    run(videos().removeVideo(playlist.id, QStringLiteral("a")));
    EXPECT_EQ(videos().byId(playlist.id)->items, list({"b", "c"}));
}

TEST_F(PlaylistStoreTest, RemoveFromAllKeepsIdsAndNames) {
    const Playlist one = run(videos().create(QStringLiteral("One")));
    advance(1ms);
    const Playlist two = run(videos().create(QStringLiteral("Two")));
    run(videos().setOrder(one.id, list({"a", "b"})));
    run(videos().setOrder(two.id, list({"b", "c"})));
    // "b" sits in both playlists and "x" in neither, so an id that matches nothing must not
    // disturb the rest.
    run(videos().removeFromAll(list({"b", "x"})));
    // An empty first argument to copyWith() keeps the name, so whole-value equality also proves
    // that ids, names and playlist order survived.
    EXPECT_EQ(videos().all(),
              (QList<Playlist>{one.copyWith({}, list({"a"})), two.copyWith({}, list({"c"}))}));
}

TEST_F(PlaylistStoreTest, RenameStoresTheNameExactlyAsGiven) {
    const Playlist playlist = run(videos().create(QStringLiteral("P")));
    run(videos().rename(playlist.id, QStringLiteral("  Late night  ")));
    EXPECT_EQ(videos().byId(playlist.id)->name, QStringLiteral("  Late night  "));
}

// One change aimed at an id that is not stored, with the number of commits it is still expected to
// make.
struct UnknownIdCase {
    const char* name;
    std::function<QCoro::Task<void>(PlaylistStore&)> change;
    int commits;
};

class PlaylistUnknownId : public PlaylistStoreTest,
                          public ::testing::WithParamInterface<UnknownIdCase> {};

TEST_P(PlaylistUnknownId, ChangesNothingAndWritesOnlyForWholeListChanges) {
    run(videos().create(QStringLiteral("P")));
    // Text and commit count are both taken after the setup, so the write made by create() does not
    // enter the comparison.
    const auto text = prefs().getString(PreferenceKeys::videoPlaylists);
    countCommits();
    run(GetParam().change(videos()));
    EXPECT_EQ(commits(), GetParam().commits);
    // Holds for the cases that do commit as well: reading the list and writing it back must give
    // the same text, character for character.
    EXPECT_EQ(prefs().getString(PreferenceKeys::videoPlaylists), text);
}

// remove() and removeFromAll() filter the list and write the result even if nothing matched, hence
// 1. The other changes look for one playlist and stop without a write when it is absent, hence 0.
INSTANTIATE_TEST_SUITE_P(
    Changes, PlaylistUnknownId,
    ::testing::Values(
        UnknownIdCase{"DeleteStillWrites",
                      [](PlaylistStore& s) { return s.remove(QStringLiteral("x")); }, 1},
        UnknownIdCase{"RemoveFromAllStillWrites",
                      [](PlaylistStore& s) { return s.removeFromAll(list({"x"})); }, 1},
        UnknownIdCase{"RenameWritesNothing",
                      [](PlaylistStore& s) { return s.rename(QStringLiteral("x"), {}); }, 0},
        UnknownIdCase{"SetOrderWritesNothing",
                      [](PlaylistStore& s) { return s.setOrder(QStringLiteral("x"), list({"a"})); },
                      0},
        UnknownIdCase{"RemoveVideoWritesNothing",
                      [](PlaylistStore& s) {
                          return s.removeVideo(QStringLiteral("x"), QStringLiteral("a"));
                      },
                      0},
        UnknownIdCase{
            "AddVideosWritesNothing",
            [](PlaylistStore& s) { return discard(s.addVideos(QStringLiteral("x"), list({"a"}))); },
            0}),
    testing_support::CaseName{});

// Staged on a worker as a restore stages it, with the clock standing still: the name index is the
// lists as read, a repeated id means its first playlist, and creations take rising free ids.
TEST_F(PlaylistStoreTest, ADraftStagedOnAWorkerIndexesTheListsAsRead) {
    const std::string now = micros().toStdString();
    // The name "A" belongs to the first and third playlists and the id "5" to the first two, so
    // the lookups below show which one wins. The third also occupies the current microsecond.
    setText(PreferenceKeys::videoPlaylists,
            (R"([{"id":"5","name":"A","items":["x"]},{"id":"5","name":"B","items":[]},)"
             R"({"id":")" +
             now + R"(","name":"A","items":[]}])")
                .c_str());
    // Collects the worker's results so that the expectations are checked on the test's own thread.
    struct Seen {
        std::optional<QString> a, b, c, aAfterCreate;
        QString created, createdAgain;
        int added = 0, addedAgain = 0;
    };
    PlaylistStore::Draft draft = videos().beginDraft();
    // The lambda captures by reference, so draft and the fixture must outlive the worker;
    // waitForFinished() below ensures that.
    QFuture<std::pair<PlaylistStore::Draft, Seen>> staging = QtConcurrent::run([&]() {
        PlaylistStore::Draft staged = draft;
        Seen seen;
        seen.a = staged.idNamed(QStringLiteral("A"));
        seen.b = staged.idNamed(QStringLiteral("B"));
        seen.c = staged.idNamed(QStringLiteral("C"));
        seen.created = videos().stageCreate(staged, QStringLiteral("A")).id;
        seen.createdAgain = videos().stageCreate(staged, QStringLiteral("C")).id;
        // Asked again after a second "A" was created in the draft: the answer must still be the
        // stored playlist, not the new one.
        seen.aAfterCreate = staged.idNamed(QStringLiteral("A"));
        // The playlist holds "x", so "y" counts once. The next call finds that staged "y" and adds
        // just "z", which shows that additions build on each other within a draft.
        seen.added = videos().stageAddVideos(staged, QStringLiteral("5"), list({"x", "y", "y"}));
        seen.addedAgain = videos().stageAddVideos(staged, QStringLiteral("5"), list({"y", "z"}));
        staged.finish();
        return std::pair(std::move(staged), seen);
    });
    staging.waitForFinished();
    auto [staged, seen] = staging.result();
    // With two playlists named "A", the later one in the list is found.
    EXPECT_EQ(seen.a, micros());
    EXPECT_EQ(seen.b, QStringLiteral("5"));
    EXPECT_EQ(seen.c, std::nullopt);
    EXPECT_EQ(seen.created, micros(1));
    EXPECT_EQ(seen.createdAgain, micros(2));
    EXPECT_EQ(seen.aAfterCreate, micros());
    EXPECT_EQ(seen.added, 1);
    EXPECT_EQ(seen.addedAgain, 1);

    PreferenceBatch batch;
    videos().stageWrite(batch, staged);
    batch.commit();
    const QList<Playlist> all = videos().all();
    // Three stored playlists plus two created ones, the new ones at the end. The additions went to
    // the first playlist with id "5" and left the second empty.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].items, list({"x", "y", "z"}));
    EXPECT_TRUE(all[1].items.isEmpty());
    EXPECT_EQ(all[3].id, micros(1));
    EXPECT_EQ(all[4].name, QStringLiteral("C"));
}

// A change asked for while an exclusive step waits comes after that step's commit, so the step's
// write never drops it.
TEST_F(PlaylistStoreTest, AChangeWaitsForAnExclusiveStep) {
    testing_support::Gate gate;
    auto step = videos().runExclusive([&]() -> QCoro::Task<void> {
        // The draft is read before the wait, so it cannot contain a playlist created meanwhile.
        // Writing it afterwards would erase that playlist if create() did not queue behind the
        // step.
        PlaylistStore::Draft draft = videos().beginDraft();
        co_await gate.wait();
        videos().stageCreate(draft, QStringLiteral("Restored"));
        PreferenceBatch batch;
        videos().stageWrite(batch, draft);
        batch.commit();
    });
    auto creating = videos().create(QStringLiteral("Mine"));
    // Opening the gate from the event loop guarantees that create() has been asked for while the
    // step is still waiting.
    QTimer::singleShot(0, &gate, &testing_support::Gate::open);
    run(std::move(step));
    run(std::move(creating));
    QStringList names;
    for (const Playlist& playlist : videos().all()) {
        names.append(playlist.name);
    }
    EXPECT_EQ(names, list({"Restored", "Mine"}));
}

// Checks the returned count, which the AddVideosWritesNothing case throws away through discard().
TEST_F(PlaylistStoreTest, AddVideosToAnUnknownPlaylistYieldsZero) {
    EXPECT_EQ(run(videos().addVideos(QStringLiteral("x"), list({"a"}))), 0);
}

TEST_F(PlaylistStoreTest, VideoAndMusicPlaylistsLiveUnderTheirOwnKeys) {
    const Playlist video = run(videos().create(QStringLiteral("Films")));
    const Playlist song = run(PlaylistStore::music().create(QStringLiteral("Songs")));
    EXPECT_EQ(videos().all(), QList<Playlist>{video});
    EXPECT_EQ(PlaylistStore::music().all(), QList<Playlist>{song});
    EXPECT_EQ(videos().key(), PreferenceKeys::videoPlaylists);
    EXPECT_EQ(PlaylistStore::music().key(), PreferenceKeys::musicPlaylists);
}

// A JSON text with the playlist it should give, or nullopt if it gives none, and whether reading
// it must report a loss.
struct PlaylistCase {
    const char* name;
    const char* json;
    std::optional<Playlist> expected;
    bool lossy;
};

class PlaylistFromJson : public ::testing::TestWithParam<PlaylistCase> {};

TEST_P(PlaylistFromJson, ReadsWhatItCanAndFlagsTheRest) {
    // Starts false, so a case that expects true proves that fromJson() set the flag.
    bool lossy = false;
    EXPECT_EQ(Playlist::fromJson(Json::parse(GetParam().json), &lossy), GetParam().expected);
    EXPECT_EQ(lossy, GetParam().lossy);
}

// The fixed id "1" matches the JSON texts below.
Playlist playlist(const char* name, QStringList items) {
    return Playlist{QStringLiteral("1"), QString::fromUtf8(name), std::move(items)};
}

// A missing or non-text id rejects the whole playlist without setting lossy. A wrong type
// elsewhere keeps the playlist and sets it: a bad name or items value reads as empty, and a bad
// item is dropped, so ["x",2,"y"] gives x and y.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistFromJson,
    ::testing::Values(PlaylistCase{"Full", R"({"id":"1","name":"A","items":["x","y"]})",
                                   playlist("A", list({"x", "y"})), false},
                      PlaylistCase{"IdOnly", R"({"id":"1"})", playlist("", {}), false},
                      PlaylistCase{"NoId", R"({"name":"A"})", std::nullopt, false},
                      PlaylistCase{"NumericId", R"({"id":1})", std::nullopt, false},
                      PlaylistCase{"NameNotText", R"({"id":"1","name":2})", playlist("", {}), true},
                      PlaylistCase{"ItemsNotAnArray", R"({"id":"1","items":"x"})", playlist("", {}),
                                   true},
                      PlaylistCase{"AnItemNotText", R"({"id":"1","items":["x",2,"y"]})",
                                   playlist("", list({"x", "y"})), true}),
    testing_support::CaseName{});

TEST(PlaylistJson, WritesAllThreeMembersAndCopyWithKeepsTheId) {
    const Playlist original = playlist("A", list({"x"}));
    // Comparing the dumped text also pins the member order and the compact spacing.
    EXPECT_EQ(original.toJson().dump(), R"({"id":"1","name":"A","items":["x"]})");
    EXPECT_EQ(original.copyWith(QStringLiteral("B")), playlist("B", list({"x"})));
    EXPECT_EQ(original.copyWith({}, list({"y"})), playlist("A", list({"y"})));
}

} // namespace
} // namespace store_test
