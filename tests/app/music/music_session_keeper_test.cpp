// The music session kept while music plays: when positions are written, which songs' positions
// are kept for their resume, and the queue rebuilt from a saved session.

#include "app/music/music_resume_store.h"
#include "app/music/music_session_keeper.h"
#include "app/music/music_session_store.h"

#include "../stores/store_test.h"
#include "music_items.h"
#include "music_store_test_base.h"
#include "qt_print.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Drives the music session keeper with hand-picked positions and reads back what it left in the
// session and resume stores. The timing tests save a one-song queue first, then call startAt and
// moved and look at the stored position after each step. The plan cases go the other way: a saved
// session and a map of library songs go into plan, and the rebuilt items, index and start position
// are compared. No player takes part, so the positions are the tests' own numbers.
class MusicSessionKeeperTest : public MusicStoreTestBase {
protected:
    // Gives -1ms when no session is stored, so a missing session cannot pass for one saved at
    // position zero.
    static std::chrono::milliseconds savedPosition() {
        const std::optional<MusicSession> session = MusicSessionStore::load();
        return session ? session->position : -1ms;
    }
};

TEST_F(MusicSessionKeeperTest, APositionIsWrittenOnlyFiveSecondsFromTheLastWriteEitherWay) {
    MusicSessionStore::saveQueue({u"a"_s}, 0);
    MusicSessionKeeper keeper;
    keeper.startAt(60s);
    EXPECT_EQ(savedPosition(), 60s);
    // 64,999 ms is 4,999 ms from the write at 60 s, one short of the step; 65 s is exactly five
    // seconds away and is written, so the limit itself counts.
    keeper.moved(64'999ms, 200s, std::nullopt);
    EXPECT_EQ(savedPosition(), 60s);
    keeper.moved(65s, 200s, std::nullopt);
    EXPECT_EQ(savedPosition(), 65s);
    // A seek back counts as far as one forward.
    keeper.moved(61s, 200s, std::nullopt);
    EXPECT_EQ(savedPosition(), 65s);
    // The last write was at 65 s, so 61 s was only four seconds back and 60 s is the full five.
    keeper.moved(60s, 200s, std::nullopt);
    EXPECT_EQ(savedPosition(), 60s);
    // A new song starts the steps from its own beginning.
    keeper.startAt(0ms);
    EXPECT_EQ(savedPosition(), 0ms);
    // Measured from the write at 60 s this would be 56 s away and be written; startAt moved the
    // reference to zero, so it is only four.
    keeper.moved(4s, 200s, std::nullopt);
    EXPECT_EQ(savedPosition(), 0ms);
}

TEST_F(MusicSessionKeeperTest, OnlyALongSongsWrittenPositionIsKeptForItsResume) {
    MusicSessionStore::saveQueue({u"a"_s}, 0);
    MusicSessionKeeper keeper;
    keeper.startAt(0ms);
    keeper.moved(100s, 30min, u"long"_s);
    keeper.moved(102s, 30min, u"long"_s); // under a step: not written
    // This is far more than a step, but no resume id comes with it, so the entry of the long song
    // stays at 100 s.
    keeper.moved(200s, 30min, std::nullopt);
    EXPECT_EQ(MusicResumeStore::positionOf(u"long"_s), 100s);
}

TEST_F(MusicSessionKeeperTest, TheQueueIsSavedWithItsCurrentSongAndAnEmptyOneWritesNothing) {
    MusicQueue queue;
    MusicSessionKeeper::saveQueue(queue);
    EXPECT_EQ(MusicSessionStore::load(), std::nullopt);
    queue.start(songs("ABC"), 1, false);
    MusicSessionKeeper::saveQueue(queue);
    // The position is zero because only the queue has been saved so far.
    EXPECT_EQ(MusicSessionStore::load(),
              (MusicSession{{u"/m/A.mp3"_s, u"/m/B.mp3"_s, u"/m/C.mp3"_s}, 1, 0ms}));
    MusicSessionKeeper::clear();
    EXPECT_EQ(MusicSessionStore::load(), std::nullopt);
}

// One saved session against one library. Where names is empty no plan is expected, and index and
// from are not compared.
struct PlanCase {
    const char* name;
    std::optional<MusicSession> session;
    const char* library; // the letters of the songs still in the library
    std::optional<QString> names;
    int index;
    std::chrono::milliseconds from;
};

// Builds the same ids that songs() gives its items, so "AB" becomes /m/A.mp3 and /m/B.mp3 and
// sessions match the library by id.
QStringList ids(const char* letters) {
    QStringList list;
    for (const char* c = letters; *c != 0; ++c) {
        list.append(QStringLiteral("/m/%1.mp3").arg(QLatin1Char(*c)));
    }
    return list;
}

// The index follows the current song, not its old number: with A gone from A,B,C, index 2 becomes
// 1 and the 9 s are kept. If the current song itself is gone, the position falls back to zero. In
// A,B,A at index 2 the second A must be found at 1; looking up its id alone would give 0.
const PlanCase kPlans[] = {
    {"NoSession", std::nullopt, "ABC", std::nullopt, 0, 0ms},
    {"NoSongLeft", MusicSession{ids("AB"), 1, 9s}, "C", std::nullopt, 0, 0ms},
    {"AllSongs", MusicSession{ids("ABC"), 2, 9s}, "ABC", u"A,B,C"_s, 2, 9s},
    {"AnEarlierSongGone", MusicSession{ids("ABC"), 2, 9s}, "BC", u"B,C"_s, 1, 9s},
    {"TheCurrentSongGone", MusicSession{ids("ABC"), 1, 9s}, "AC", u"A,C"_s, 0, 0ms},
    {"ASongTwice", MusicSession{ids("ABA"), 2, 9s}, "A", u"A,A"_s, 1, 9s},
};

class MusicSessionKeeperPlan : public MusicSessionKeeperTest,
                               public ::testing::WithParamInterface<PlanCase> {};

TEST_P(MusicSessionKeeperPlan, RebuildsTheQueueFromTheSongsStillThere) {
    const PlanCase& c = GetParam();
    QHash<QString, MediaAssetPtr> library;
    for (const PlayItem& item : songs(c.library)) {
        library.insert(item.id(), item.asset());
    }
    library.insert(u"/m/Z.mp3"_s, nullptr); // a song without its asset is never played
    const std::optional<MusicRestorePlan> plan = MusicSessionKeeper::plan(c.session, library);
    // Stops the case on a mismatch, so the names below are read only when both sides have a value.
    ASSERT_EQ(plan.has_value(), c.names.has_value());
    if (plan) {
        EXPECT_EQ(namesOf(plan->items), *c.names);
        EXPECT_EQ(plan->index, c.index);
        EXPECT_EQ(plan->from, c.from);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, MusicSessionKeeperPlan, ::testing::ValuesIn(kPlans),
                         testing_support::CaseName());

// The id is in the library here, yet a null asset counts as a missing song, and with no other song
// in the session there is no plan.
TEST_F(MusicSessionKeeperTest, ASongWithoutItsAssetIsLeftOut) {
    QHash<QString, MediaAssetPtr> library;
    library.insert(u"/m/Z.mp3"_s, nullptr);
    EXPECT_EQ(MusicSessionKeeper::plan(MusicSession{ids("Z"), 0, 0ms}, library), std::nullopt);
}

} // namespace
} // namespace music_test
