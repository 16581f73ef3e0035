// The rules of the music queue, as tables over short queues of lettered songs.
#include "app/music/music_queue.h"

#include "music_items.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

namespace {

using music_test::namesOf;
using music_test::songs;
using music_test::streamItem;

// Builds small queues through start, applies one operation and compares the playing order, the
// current index and, where it matters, the given order that the queue keeps beside it. Enqueue,
// removal, moves and the next index run as tables, one row per rule, while shuffle, adoption and
// the session have tests of their own. Songs are made anew from letters on each call, so the
// checks need a letter to yield the same id every time, and a repeated letter means a duplicate
// song. This helper folds such repeats into one id for the removal cases.
QSet<QString> idsOf(const char* letters) {
    QSet<QString> ids;
    for (const PlayItem& item : songs(letters)) {
        ids.insert(item.id());
    }
    return ids;
}

TEST(MusicQueue, ShuffleStartsWithTheChosenSongAndKeepsEverySongOnce) {
    for (int chosen = 0; chosen < 6; ++chosen) {
        // A different seed for each chosen song, fixed so that a failure repeats.
        MusicQueue queue(static_cast<quint64>(chosen) + 7);
        queue.start(songs("ABCDEF"), chosen, true);
        EXPECT_EQ(queue.index(), 0);
        EXPECT_EQ(queue.current().id(), songs("ABCDEF").at(chosen).id());
        // The order behind the chosen song depends on the seed, so the names are sorted before
        // comparing: this proves that no song is lost or doubled without pinning one order.
        QStringList names = namesOf(queue.items()).split(u',');
        names.sort();
        EXPECT_EQ(names.join(u','), QStringLiteral("A,B,C,D,E,F"));
        EXPECT_EQ(namesOf(queue.original()), QStringLiteral("A,B,C,D,E,F"));
    }
}

TEST(MusicQueue, AStartWithoutShuffleKeepsTheListAndClampsTheIndex) {
    MusicQueue queue;
    // Index 7 in a list of three is clamped to 2. Both Bs stay, since start takes duplicates as
    // given; only enqueue folds them.
    queue.start(songs("ABB"), 7, false);
    EXPECT_EQ(namesOf(queue.items()), QStringLiteral("A,B,B"));
    EXPECT_EQ(queue.index(), 2);
}

// ---- enqueue ----

struct EnqueueCase {
    const char* name;
    const char* queue;
    int index;
    const char* items;
    // True inserts right behind the current song, false at the end.
    bool next;
    // What enqueue returns: false when nothing is left to add, as when the only song offered is
    // the current one.
    bool changed;
    const char* after;
    int afterIndex;
    // The given order, where added songs go to the end even if they are to play next.
    const char* original;
};

class MusicQueueEnqueue : public ::testing::TestWithParam<EnqueueCase> {};

TEST_P(MusicQueueEnqueue, PutsSongsInOnceAndKeepsTheCurrentOne) {
    const EnqueueCase& c = GetParam();
    MusicQueue queue;
    queue.start(songs(c.queue), c.index, false);
    EXPECT_EQ(queue.enqueue(songs(c.items), c.next), c.changed);
    EXPECT_EQ(namesOf(queue.items()), QString::fromLatin1(c.after));
    EXPECT_EQ(queue.index(), c.afterIndex);
    EXPECT_EQ(namesOf(queue.original()), QString::fromLatin1(c.original));
}

// Traced for the moving row: D and A are first taken out of A,B,C,D, which leaves B,C and drops
// the current B from index 1 to 0; then both go in behind B in the order asked, giving B,D,A,C.
// The given order becomes B,C,D,A.
const EnqueueCase kEnqueue[] = {
    {"PlayNextPutsNewSongsBehindTheCurrentOne", "ABC", 1, "XY", true, true, "A,B,X,Y,C", 1,
     "A,B,C,X,Y"},
    {"AddToQueuePutsThemAtTheEnd", "ABC", 0, "XY", false, true, "A,B,C,X,Y", 0, "A,B,C,X,Y"},
    {"QueuedSongsMoveInsteadOfStandingTwice", "ABCD", 1, "DA", true, true, "B,D,A,C", 0, "B,C,D,A"},
    {"RepeatedIdsInTheListCountOnce", "AB", 0, "XXY", false, true, "A,B,X,Y", 0, "A,B,X,Y"},
    {"TheCurrentSongIsLeftOut", "ABC", 1, "BX", true, true, "A,B,X,C", 1, "A,B,C,X"},
    {"OnlyTheCurrentSongDoesNothing", "ABC", 1, "B", true, false, "A,B,C", 1, "A,B,C"},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicQueueEnqueue, ::testing::ValuesIn(kEnqueue),
                         testing_support::CaseName{});

// ---- removal ----

struct RemoveCase {
    const char* name;
    const char* queue;
    int index;
    const char* removed;
    // Tells apart a current song that survived (Kept), one that was itself removed, a queue left
    // empty and a call that matched nothing.
    MusicQueue::Removal result;
    const char* after;
    int afterIndex;
};

class MusicQueueRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(MusicQueueRemove, KeepsTheSongThatFollowsCurrent) {
    const RemoveCase& c = GetParam();
    MusicQueue queue;
    queue.start(songs(c.queue), c.index, false);
    EXPECT_EQ(queue.remove(idsOf(c.removed)), c.result);
    EXPECT_EQ(namesOf(queue.items()), QString::fromLatin1(c.after));
    // Without shuffle both orders are the same, so one expected list serves for the two.
    EXPECT_EQ(namesOf(queue.original()), QString::fromLatin1(c.after));
    EXPECT_EQ(queue.index(), c.afterIndex);
}

// The index falls by the number of removed entries before it: in A,B,A,C at 3, two As go and C
// lands at 1. When the current song goes, the index stays and so points at the follower, unless it
// was last: C at 2 gives way to B at 1.
const RemoveCase kRemove[] = {
    {"RemovingTheCurrentSongMakesTheNextOneCurrent", "ABC", 1, "B",
     MusicQueue::Removal::CurrentRemoved, "A,C", 1},
    {"RemovingTheLastSongWhileCurrentMakesTheNewLastOneCurrent", "ABC", 2, "C",
     MusicQueue::Removal::CurrentRemoved, "A,B", 1},
    {"RemovingSongsBeforeTheCurrentOneKeepsItCurrent", "ABCD", 2, "AB", MusicQueue::Removal::Kept,
     "C,D", 0},
    {"EveryCopyOfAnIdGoes", "ABAC", 3, "A", MusicQueue::Removal::Kept, "B,C", 1},
    {"RemovingEverySongEmptiesTheQueue", "AB", 0, "AB", MusicQueue::Removal::Emptied, "", 0},
    {"UnknownIdsChangeNothing", "AB", 1, "X", MusicQueue::Removal::None, "A,B", 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicQueueRemove, ::testing::ValuesIn(kRemove),
                         testing_support::CaseName{});

// ---- moves ----

struct MoveCase {
    const char* name;
    int index;
    int from;
    // The place the song has after the move, not a gap before it: B from 1 to 3 gives A,C,D,B,E.
    int to;
    bool moved;
    const char* after;
    int afterIndex;
};

class MusicQueueMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MusicQueueMove, TheCurrentSongStaysCurrent) {
    const MoveCase& c = GetParam();
    MusicQueue queue;
    queue.start(songs("ABCDE"), c.index, false);
    EXPECT_EQ(queue.move(c.from, c.to), c.moved);
    EXPECT_EQ(namesOf(queue.items()), QString::fromLatin1(c.after));
    EXPECT_EQ(queue.index(), c.afterIndex);
    EXPECT_EQ(namesOf(queue.original()), QStringLiteral("A,B,C,D,E")) << "the given order stays";
}

// A song crossing the current one shifts its index by one: with C at 2, moving A from 0 to 4
// leaves C at 1, and moving E from 4 to 0 puts it at 3. A target out of range is clamped, but a
// source out of range is refused.
const MoveCase kMoves[] = {
    {"TheCurrentSongItself", 1, 1, 3, true, "A,C,D,B,E", 3},
    {"FromBeforeToAfterTheCurrentSong", 2, 0, 4, true, "B,C,D,E,A", 1},
    {"FromAfterToBeforeTheCurrentSong", 2, 4, 0, true, "E,A,B,C,D", 3},
    {"ATargetPastTheEndIsTheEnd", 0, 1, 99, true, "A,C,D,E,B", 0},
    {"ANegativeTargetIsTheStart", 4, 3, -5, true, "D,A,B,C,E", 4},
    {"FromOutsideTheQueueDoesNothing", 0, 5, 0, false, "A,B,C,D,E", 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicQueueMove, ::testing::ValuesIn(kMoves),
                         testing_support::CaseName{});

// ---- shuffle ----

TEST(MusicQueue, ShuffleOnKeepsTheSongsUpToTheCurrentOneAndOffGoesBackToTheGivenOrder) {
    MusicQueue queue(42);
    queue.start(songs("ABCDEFGH"), 2, false);
    queue.setShuffle(true);
    // Five characters cover three letters and two commas. Only the songs behind C may be
    // reordered, so the rest is left unchecked.
    EXPECT_EQ(namesOf(queue.items()).left(5), QStringLiteral("A,B,C"));
    EXPECT_EQ(queue.index(), 2);
    queue.enqueue(songs("XY"), false);
    // Index 5 lies in the shuffled part, so which song it holds depends on the seed. Its id is
    // noted because its index may change when the given order returns.
    queue.setIndex(5);
    const QString current = queue.current().id();
    queue.setShuffle(false);
    EXPECT_EQ(namesOf(queue.items()), QStringLiteral("A,B,C,D,E,F,G,H,X,Y"));
    EXPECT_EQ(queue.current().id(), current);
}

// ---- what comes next ----

struct NextCase {
    const char* name;
    const char* queue;
    int index;
    PlayRepeat repeat;
    bool hasNext;
    int next; // -1: none
};

class MusicQueueNext : public ::testing::TestWithParam<NextCase> {};

TEST_P(MusicQueueNext, RepeatAllWrapsOverTwoOrMoreSongs) {
    const NextCase& c = GetParam();
    MusicQueue queue;
    queue.start(songs(c.queue), c.index, false);
    EXPECT_EQ(queue.hasNext(c.repeat), c.hasNext);
    // No index is negative, so -1 can stand for an empty result.
    EXPECT_EQ(queue.nextIndex(c.repeat).value_or(-1), c.next);
}

// Repeat one does not count as having a next song at the end, and a single song under repeat all
// does not wrap onto itself.
const NextCase kNext[] = {
    {"InTheMiddle", "ABC", 1, PlayRepeat::off, true, 2},
    {"AtTheEnd", "ABC", 2, PlayRepeat::off, false, -1},
    {"AtTheEndUnderRepeatOne", "ABC", 2, PlayRepeat::one, false, -1},
    {"AtTheEndUnderRepeatAll", "ABC", 2, PlayRepeat::all, true, 0},
    {"OneSongUnderRepeatAll", "A", 0, PlayRepeat::all, false, -1},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicQueueNext, ::testing::ValuesIn(kNext),
                         testing_support::CaseName{});

// ---- adoption and the session ----

TEST(MusicQueue, TheSongThePlayerMovedOnToIsTheFollowingEntryWhenAListHoldsItTwice) {
    MusicQueue queue;
    // With B current, a plain search for A would find index 0; the entry right behind B is tried
    // first and gives 2.
    queue.start(songs("ABAC"), 1, false);
    const QString a = songs("A").first().id();
    EXPECT_EQ(queue.adoptionIndex(a), 2);
    queue.setIndex(3);
    EXPECT_EQ(queue.adoptionIndex(a), 0) << "after the last entry the first follows";
    queue.setIndex(0);
    EXPECT_EQ(queue.adoptionIndex(songs("C").first().id()), 3) << "else the first with the id";
    EXPECT_FALSE(queue.adoptionIndex(songs("X").first().id()));
}

TEST(MusicQueue, TheSessionHoldsOnlyLibrarySongsAndNoneWhileAStreamIsCurrent) {
    MusicQueue queue;
    QList<PlayItem> items = songs("AB");
    items.insert(1, streamItem(QStringLiteral("radio")));
    // The stream sits before the current B, so B's index 2 in the queue becomes 1 among the saved
    // ids.
    queue.start(items, 2, false);
    const std::optional<MusicQueue::Session> session = queue.session();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->ids, (QStringList{items.at(0).id(), items.at(2).id()}));
    EXPECT_EQ(session->index, 1);
    queue.setIndex(1);
    EXPECT_FALSE(queue.session());
}

TEST(MusicQueue, TheSessionPlaceIsTheCurrentEntryAmongDuplicates) {
    MusicQueue queue;
    // The current A is the second copy: looking its id up would give 0, so the place has to come
    // from the queue's index.
    queue.start(songs("ABA"), 2, false);
    ASSERT_TRUE(queue.session());
    EXPECT_EQ(queue.session()->index, 2);
}

} // namespace
