/*
 * Checks a result that is computed once and handed to any number of awaiters. The work starts when
 * the object is constructed, from a task or from a factory, and copies share its state. Awaiters
 * that come during the run or after it get the same value or the same exception. The tests also
 * cover the work outliving every copy, results without a value, and an object that was never given
 * any work.
 */
#include "app/async/shared_result.h"
#include "app/async/when_all.h"

#include "support/run_task.h"

#include <qcoro/qcorotimer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using ::testing::Each;
using ::testing::ElementsAre;

namespace {

// A type of its own, so that the tests can tell whether the original exception arrives or only a
// general one with the same text.
struct ScanFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QCoro::Task<int> countAfter(std::chrono::milliseconds wait, int value) {
    co_await QCoro::sleepFor(wait);
    co_return value;
}

QCoro::Task<int> failAfter(std::chrono::milliseconds wait) {
    co_await QCoro::sleepFor(wait);
    throw ScanFailed("folder vanished");
}

// What an awaiter saw: the type and text of its exception.
QCoro::Task<std::string> failureOf(QCoro::Task<int> task) {
    try {
        // The value is ignored: only the way this wait ends matters, and a normal end leads to the
        // last return. The specific type must be caught first, since the general handler would
        // accept it as well.
        co_await task;
    } catch (const ScanFailed& e) {
        co_return std::string("ScanFailed: ") + e.what();
    } catch (const std::exception& e) {
        co_return std::string("other: ") + e.what();
    }
    co_return "no failure";
}

TEST(SharedResult, ManyAwaitersReceiveTheSameValueOfOneRun) {
    int starts = 0;
    // The factory's captures are read after its wait; only the SharedResult keeps them alive.
    async::SharedResult<QString> scan(
        [&starts, text = QStringLiteral("42 files")]() -> QCoro::Task<QString> {
            ++starts;
            co_await QCoro::sleepFor(10ms);
            co_return text;
        });
    // The factory ran during construction, before anyone asked for the result.
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(scan.isReady());

    std::vector<QCoro::Task<QString>> awaiters;
    for (int i = 0; i < 3; ++i) {
        awaiters.push_back(scan.get());
    }
    // Copies the handle and not the work, so the fourth awaiter joins the same run and the start
    // count stays at one.
    const auto copy = scan;
    awaiters.push_back(copy.get());

    EXPECT_THAT(testing_support::runTask(async::whenAll(std::move(awaiters))),
                ElementsAre(QStringLiteral("42 files"), QStringLiteral("42 files"),
                            QStringLiteral("42 files"), QStringLiteral("42 files")));
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(scan.isReady());
    EXPECT_TRUE(copy.isReady());
}

TEST(SharedResult, ManyAwaitersReceiveTheSameException) {
    // Built from a task that is already running, as an alternative to a factory.
    async::SharedResult<int> scan(failAfter(10ms));
    std::vector<QCoro::Task<std::string>> awaiters;
    for (int i = 0; i < 3; ++i) {
        awaiters.push_back(failureOf(scan.get()));
    }
    EXPECT_THAT(testing_support::runTask(async::whenAll(std::move(awaiters))),
                Each(std::string("ScanFailed: folder vanished")));
    EXPECT_TRUE(scan.isReady());
    // Also after the fact.
    EXPECT_EQ(testing_support::runTask(failureOf(scan.get())), "ScanFailed: folder vanished");
}

TEST(SharedResult, AwaitingAfterItIsReadyCompletesAtOnceWithACopyEachTime) {
    async::SharedResult<std::vector<int>> thumbs([]() -> QCoro::Task<std::vector<int>> {
        co_return std::vector<int>{1, 2, 3};
    });
    // The factory never suspends, so the result is complete as soon as the constructor returns.
    ASSERT_TRUE(thumbs.isReady());

    for (int i = 0; i < 2; ++i) {
        auto task = thumbs.get();
        EXPECT_TRUE(task.isReady());
        // The second round would find an empty list if the first had moved the stored value out
        // instead of copying it.
        EXPECT_THAT(testing_support::runTask(std::move(task)), ElementsAre(1, 2, 3));
    }
}

TEST(SharedResult, AMapOfInFlightResultsRunsOneRequestPerKey) {
    std::map<QString, async::SharedResult<int>> inFlight;
    std::map<QString, int> starts;
    auto request = [&](const QString& key) {
        auto found = inFlight.find(key);
        if (found == inFlight.end()) {
            // Counts only when the key is missing. The second request for "a" finds the entry and
            // awaits the same run, so the counts are one for "a" and one for "bb".
            ++starts[key];
            found =
                inFlight.emplace(key, async::SharedResult<int>(countAfter(5ms, key.size()))).first;
        }
        // The results are the key lengths, which gives 1, 2, 1 for "a", "bb", "a". Entries are not
        // removed when they finish, so a later request would get the stored value.
        return found->second.get();
    };

    std::vector<QCoro::Task<int>> awaiters;
    awaiters.push_back(request(QStringLiteral("a")));
    awaiters.push_back(request(QStringLiteral("bb")));
    awaiters.push_back(request(QStringLiteral("a")));
    EXPECT_THAT(testing_support::runTask(async::whenAll(std::move(awaiters))),
                ElementsAre(1, 2, 1));
    EXPECT_THAT(starts,
                ElementsAre(std::pair(QStringLiteral("a"), 1), std::pair(QStringLiteral("bb"), 1)));
}

TEST(SharedResult, AFactoryThatThrowsInsteadOfStartingFailsEveryAwaiter) {
    // Not a coroutine, since it contains no coroutine keyword: the exception leaves the call
    // directly, and the constructor must keep it for the awaiters instead of letting it through.
    async::SharedResult<int> broken([]() -> QCoro::Task<int> { throw ScanFailed("no folder"); });
    EXPECT_TRUE(broken.isReady());
    EXPECT_EQ(testing_support::runTask(failureOf(broken.get())), "ScanFailed: no folder");
    EXPECT_EQ(testing_support::runTask(failureOf(broken.get())), "ScanFailed: no folder");
}

// Writes through a reference after the wait, so the flag must outlive the task even when nobody
// holds its result.
QCoro::Task<void> markAfter(std::chrono::milliseconds wait, bool& done) {
    co_await QCoro::sleepFor(wait);
    done = true;
}

TEST(SharedResult, DroppingEveryCopyLetsTheTaskFinishOnItsOwn) {
    bool done = false;
    { async::SharedResult<void> dropped(markAfter(5ms, done)); }
    // Leak detection checks that the state and frames are freed once it finishes.
    EXPECT_TRUE(testing_support::waitUntil([&] { return done; }));
}

TEST(SharedResult, VoidResultsWakeEveryAwaiter) {
    bool done = false;
    async::SharedResult<void> scan(markAfter(5ms, done));
    // Both awaiters are registered before the task ends, so one completion has to resume two
    // coroutines.
    testing_support::runTask(async::whenAll(scan.get(), scan.get()));
    EXPECT_TRUE(done);
    EXPECT_TRUE(scan.isReady());
}

TEST(SharedResult, AnEmptyResultFailsItsAwaiter) {
    // Holds no state at all, so it is neither valid nor ready. Awaiting it ends in an exception,
    // where waiting for a result would never end.
    const async::SharedResult<int> empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.isReady());
    EXPECT_THROW(testing_support::runTask(empty.get()), std::logic_error);
}

} // namespace
