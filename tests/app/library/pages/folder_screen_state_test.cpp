// The folder page's state over a fake environment: overlapping loads (only the latest started
// applies), the progress and the selection after a load, and the search with "Select all".

#include "app/library/pages/folder_screen_state.h"
#include "tests/app/library/fake_library_environment.h"
#include "tests/app/library/test_assets.h"

#include "support/gate.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

using home_testing::FakeLibraryEnvironment;
using home_testing::idsOf;
using home_testing::video;
using testing_support::Gate;
using testing_support::runTask;
using testing_support::waitUntil;

// A folder whose successive reads wait at their own gate, then answer their own list.
class ScriptedFolder final : public MediaFolder {
public:
    // One scripted answer. A null gate answers at once, while a gate holds that read until the
    // test opens it, and since the pointer is shared the test can watch who waits there.
    struct Read {
        std::shared_ptr<Gate> gate;
        QList<MediaAssetPtr> videos;
    };
    // Mutable because assets() is const and still uses the script up. A test has to queue one
    // entry for each load it starts, as the front of an empty deque must not be read.
    mutable std::deque<Read> reads;

    QCoro::Task<qsizetype> assetCount() const override { co_return 1; }
    QCoro::Task<QList<MediaAssetPtr>> assets(qsizetype) const override {
        // The entry is copied and popped before the wait, so a second read that starts while the
        // first is held takes the next entry and not the same one.
        Read read = reads.front();
        reads.pop_front();
        if (read.gate) {
            co_await read.gate->wait();
        }
        co_return read.videos;
    }
};

RecentEntry recent(const QString& id, qint64 pos, qint64 dur) {
    RecentEntry entry;
    entry.assetId = id;
    entry.pos = pos;
    entry.dur = dur;
    return entry;
}

class FolderScreenStateTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeLibraryEnvironment> env = std::make_shared<FakeLibraryEnvironment>();
    std::shared_ptr<ScriptedFolder> folder = std::make_shared<ScriptedFolder>();
    MediaAssetPtr a = video(QStringLiteral("a"), QStringLiteral("Alpha"));
    MediaAssetPtr b = video(QStringLiteral("b"), QStringLiteral("Bravo"));
    MediaAssetPtr c = video(QStringLiteral("c"), QStringLiteral("Charlie"));
};

TEST_F(FolderScreenStateTest, AnOlderLoadThatEndsLastAppliesNothing) {
    auto slow = std::make_shared<Gate>();
    // The first read is held with the shorter list {a}, the second answers {a, b} at once, so the
    // two loads end in the reverse of their starting order.
    folder->reads = {{slow, {a}}, {nullptr, {a, b}}};
    FolderScreenState state(env);
    state.setFolder(folder);
    state.reload();
    // The first load must have taken its entry before the second starts. Otherwise the second
    // could take the gated one.
    ASSERT_TRUE(waitUntil([&] { return slow->waiting() == 1; }));
    runTask(state.load());
    EXPECT_EQ(idsOf(state.videosModel()->videos()),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    slow->open();
    ASSERT_TRUE(waitUntil([&] { return slow->waiting() == 0; }));
    // Gives the released load its turn to finish, so that the check below would see {a} if the old
    // answer were applied.
    QCoreApplication::processEvents();
    EXPECT_EQ(idsOf(state.videosModel()->videos()),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(FolderScreenStateTest, ALoadClampsProgressAndKeepsOnlyTheSelectionStillThere) {
    // Position over duration gives 0 / 1000 = 0 for the first, 5000 / 1000 = 5 held down to 1 for
    // the second, and no value for the third, whose duration is zero.
    env->library.recents = {recent(QStringLiteral("a"), 0, 1000),
                            recent(QStringLiteral("b"), 5000, 1000),
                            recent(QStringLiteral("c"), 100, 0)};
    folder->reads = {{nullptr, {a, b, c}}, {nullptr, {b, c}}, {nullptr, {c}}};
    FolderScreenState state(env);
    state.setFolder(folder);
    runTask(state.load());
    // The default of -1 tells a missing entry from a real progress of 0.
    EXPECT_EQ(state.progress().value(QStringLiteral("a"), -1), 0.0);
    EXPECT_EQ(state.progress().value(QStringLiteral("b"), -1), 1.0);
    EXPECT_FALSE(state.progress().contains(QStringLiteral("c"))) << "no duration, no bar";

    // The long press starts the selection with row 0 and the tap then adds row 1.
    state.longPressVideo(0);
    state.tapVideo(1);
    ASSERT_EQ(state.selectedIds(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // This read has lost "a", so "b" alone stays selected. The next one has lost "b" as well, and
    // an empty selection ends the selecting mode.
    runTask(state.load());
    EXPECT_EQ(state.selectedIds(), QStringList{QStringLiteral("b")});
    runTask(state.load());
    EXPECT_FALSE(state.selecting()) << "the last selected video went";
}

TEST_F(FolderScreenStateTest, SelectAllUnderASearchTakesOnlyTheMatchesAndBackUnwinds) {
    folder->reads = {{nullptr, {a, b, c}}};
    FolderScreenState state(env);
    state.setFolder(folder);
    runTask(state.load());
    state.toggleSearch();
    // Spaces around the text and the case of the letters must not matter: "  ALP " still finds
    // "Alpha".
    state.setSearchText(QStringLiteral("  ALP "));
    ASSERT_EQ(idsOf(state.videosModel()->videos()), QStringList{QStringLiteral("a")});
    state.longPressVideo(0);
    state.selectionBar()->triggerRole(SelectionControl::Role::SelectAll);
    EXPECT_EQ(state.selectedIds(), QStringList{QStringLiteral("a")});
    // Each back step undoes one thing, first the selection and then the search, and false says
    // there is nothing left to undo.
    EXPECT_TRUE(state.handleBack());
    EXPECT_FALSE(state.selecting());
    EXPECT_TRUE(state.searching());
    EXPECT_TRUE(state.handleBack());
    EXPECT_FALSE(state.searching());
    EXPECT_EQ(state.videosModel()->count(), 3);
    EXPECT_FALSE(state.handleBack()) << "the page may leave";
}

} // namespace
