/*
 * Checks the counter that lets overlapping loads tell whether they are still the newest. Each load
 * takes a number before it waits and compares it afterwards, so the order of starting decides
 * which result counts, not the order of finishing.
 */
#include "app/async/generation.h"
#include "app/async/when_all.h"

#include "support/run_task.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(Generation, EachStartSupersedesEveryEarlierOne) {
    async::Generation generation;
    EXPECT_EQ(generation.current(), 0u);

    const quint64 first = generation.next();
    const quint64 second = generation.next();
    // A started load never gets the value that a fresh counter reports, so zero cannot be mistaken
    // for it.
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_FALSE(generation.isCurrent(first));
    EXPECT_TRUE(generation.isCurrent(second));
    EXPECT_EQ(generation.current(), second);
}

struct Library {
    async::Generation generation;
    std::vector<QString> applied;
};

// A load that applies its result after the wait only if no newer load started meanwhile.
QCoro::Task<void> load(Library& library, QString result, std::chrono::milliseconds wait) {
    // Must come before the wait. The task runs up to its first suspension when called, so numbers
    // are handed out in call order.
    const quint64 mine = library.generation.next();
    co_await QCoro::sleepFor(wait);
    if (library.generation.isCurrent(mine)) {
        library.applied.push_back(result);
    }
}

TEST(Generation, OnlyTheLatestStartedLoadAppliesItsResultsEvenWhenAnOlderOneFinishesLast) {
    Library library;
    std::vector<QCoro::Task<void>> loads;
    // The old load wakes after about 30 ms, long after the new one applied its result at about 5
    // ms, and finds its number superseded.
    loads.push_back(load(library, QStringLiteral("old"), 30ms));
    loads.push_back(load(library, QStringLiteral("new"), 5ms));
    testing_support::runTask(async::whenAll(std::move(loads)));

    EXPECT_EQ(library.applied, std::vector<QString>{QStringLiteral("new")});
}

TEST(Generation, ALoadStartedAfterTheLastOneFinishedAppliesToo) {
    Library library;
    testing_support::runTask(load(library, QStringLiteral("first"), 1ms));
    testing_support::runTask(load(library, QStringLiteral("second"), 1ms));

    EXPECT_EQ(library.applied,
              (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
}

} // namespace
