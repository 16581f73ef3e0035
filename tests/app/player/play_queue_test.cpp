// The play queue alone: shuffle mixes only what comes after the playing entry, and reaches every
// order of it.

#include "app/player/play_queue.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QUrl>

#include <map>

namespace {

// Builds entries whose URLs end in their index, 0 to count - 1.
QList<PlayItem> streams(int count) {
    QList<PlayItem> items;
    for (int i = 0; i < count; ++i) {
        items.append(PlayItem::network(QUrl(QStringLiteral("https://example.org/%1").arg(i))));
    }
    return items;
}

// Writes a list as the last character of each entry's id, so streams(5) in its first order reads
// "01234". One digit per entry keeps this clear for at most ten.
QString order(const QList<PlayItem>& items) {
    QString text;
    for (const PlayItem& item : items) {
        text += item.id().back();
    }
    return text;
}

TEST(PlayQueue, ShuffleReachesEveryOrderOfTheEntriesAfterThePlayingOneAndKeepsTheRest) {
    // The fixed seed gives the same 1200 shuffles on each run, so the count limits below can't
    // fail by chance.
    QRandomGenerator random(20261219);
    PlayQueue queue(&random);
    const QList<PlayItem> items = streams(5);
    std::map<QString, int> seen;
    const int rounds = 1200;
    for (int round = 0; round < rounds; ++round) {
        // Starting over from the ordered list makes each round an independent shuffle of "01234".
        queue.reset(items, 1);
        queue.setShuffled(true);
        const QString shuffled = order(queue.items());
        ASSERT_EQ(shuffled.left(2), QStringLiteral("01")) << "the entries up to the playing one";
        ASSERT_EQ(queue.currentIndex(), 1);
        ASSERT_EQ(queue.current().id(), items.at(1).id());
        ++seen[shuffled.mid(2)];
    }
    // Three later entries have six orders, each about a sixth of the rounds.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [tail, count] : seen) {
        // In whole numbers 1200 / 6 is 200, so a count must lie strictly between 100 and 300.
        EXPECT_GT(count, rounds / 6 / 2) << tail.toStdString();
        EXPECT_LT(count, rounds / 6 * 3 / 2) << tail.toStdString();
    }
}

TEST(PlayQueue, AnEmptyQueueOnlyTakesTheShuffleFlag) {
    PlayQueue queue;
    queue.setShuffled(true);
    EXPECT_TRUE(queue.isShuffled());
    queue.setShuffled(false);
    EXPECT_FALSE(queue.isShuffled());
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_FALSE(queue.canNext());
    EXPECT_FALSE(queue.canJumpTo(0));
}

} // namespace
