/*
 * Checks a queue that runs one step at a time, in the order of the calls, and gives each caller
 * its own step's result or exception. Steps may be coroutines or plain functions. Most tests write
 * start and end marks into a shared log, so overlap or a wrong order shows in the sequence. The
 * later tests cover destroying the queue with steps still waiting, and a failing step between two
 * good ones.
 */
#include "app/async/serial_queue.h"
#include "app/async/when_all.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <qcoro/qcorotimer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace {

using Log = std::vector<std::string>;

// A step that logs its start, waits, logs its end and returns its id.
QCoro::Task<int> loggedStep(Log& log, int id, std::chrono::milliseconds wait) {
    log.push_back("start " + std::to_string(id));
    co_await QCoro::sleepFor(wait);
    log.push_back("end " + std::to_string(id));
    co_return id;
}

// Holds either a value or an error text. Equality is needed by the matchers, which compare whole
// lists of outcomes.
struct Outcome {
    std::optional<int> value;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
    if (outcome.value) {
        *os << "value " << *outcome.value;
    } else {
        *os << "error \"" << outcome.error << "\"";
    }
}

Outcome valueOf(int value) {
    return {value, {}};
}
Outcome errorOf(std::string error) {
    return {std::nullopt, std::move(error)};
}

// Turns a step's task into its outcome, so one failure does not hide the others.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<int> task) {
    try {
        // Awaiting rethrows the step's exception here, where it becomes a plain value.
        co_return valueOf(co_await task);
    } catch (const std::exception& e) {
        co_return errorOf(e.what());
    }
}

// Results come back in the order of the tasks, not of their completion. Each task is wrapped
// before any is awaited together, so a failing step still leaves the outcomes of the others to
// compare.
std::vector<Outcome> runAll(std::vector<QCoro::Task<int>> tasks) {
    std::vector<QCoro::Task<Outcome>> outcomes;
    for (auto& task : tasks) {
        outcomes.push_back(outcomeOf(std::move(task)));
    }
    return testing_support::runTask(async::whenAll(std::move(outcomes)));
}

class SerialQueueTest : public ::testing::Test {
protected:
    QCoro::Task<int> enqueue(int id, std::chrono::milliseconds wait) {
        // Captures the fixture, whose log must outlive the step. The id and the wait are copied,
        // since the step may start long after this call has returned.
        return queue.run([this, id, wait] { return loggedStep(log, id, wait); });
    }

    Log log;
    // Declared after the log, so it is destroyed first.
    async::SerialQueue queue;
};

TEST_F(SerialQueueTest, StepsThatSuspendRunOneAtATimeInCallOrder) {
    std::vector<QCoro::Task<int>> tasks;
    // Later steps wait less, so any overlap would show up as an interleaved log.
    tasks.push_back(enqueue(0, 30ms));
    tasks.push_back(enqueue(1, 20ms));
    tasks.push_back(enqueue(2, 10ms));
    tasks.push_back(enqueue(3, 0ms));

    EXPECT_THAT(runAll(std::move(tasks)),
                ElementsAre(valueOf(0), valueOf(1), valueOf(2), valueOf(3)));
    EXPECT_THAT(log, ElementsAre("start 0", "end 0", "start 1", "end 1", "start 2", "end 2",
                                 "start 3", "end 3"));
    // The turn has been given back after the last step, not just after the last result was
    // delivered.
    EXPECT_TRUE(queue.isIdle());
}

TEST_F(SerialQueueTest, PlainValueStepsRunOnlyWhenTheirTurnComes) {
    // The queue is idle, so this step starts inside the call and is suspended in its wait when the
    // next ones are queued.
    auto first = enqueue(0, 10ms);
    auto plain = queue.run([this] {
        log.push_back("plain");
        return 7;
    });
    auto nothing = queue.run([this] { log.push_back("void"); });
    // The plain steps wait behind the suspended first one.
    EXPECT_THAT(log, ElementsAre("start 0"));

    EXPECT_EQ(testing_support::runTask(std::move(first)), 0);
    EXPECT_EQ(testing_support::runTask(std::move(plain)), 7);
    testing_support::runTask(std::move(nothing));
    EXPECT_THAT(log, ElementsAre("start 0", "end 0", "plain", "void"));
}

TEST_F(SerialQueueTest, AStepsCapturesStayValidAcrossItsWaits) {
    // Only the queue holds the lambda; its captured text is read after the wait.
    auto task = queue.run([text = std::string(64, 'x')]() -> QCoro::Task<std::string> {
        // Sixty-four characters are too many for the usual in-place string storage, so the text
        // lies on the heap, and reading it after the lambda was destroyed would be noticed by a
        // memory checker.
        co_await QCoro::sleepFor(5ms);
        co_return text;
    });
    EXPECT_EQ(testing_support::runTask(std::move(task)), std::string(64, 'x'));
}

QCoro::Task<void> enqueueAgainAfter(async::SerialQueue& queue, Log& log) {
    co_await queue.run([&log] { return loggedStep(log, 0, 10ms); });
    // Runs only once the first step has finished, so this request joins the end of the line,
    // behind whatever was queued during that wait.
    co_await queue.run([&log] { log.push_back("again"); });
}

TEST_F(SerialQueueTest, ACallerQueueingAgainWaitsBehindThoseAlreadyWaiting) {
    // Runs up to its first wait at once, so its step holds the turn before the two below are
    // queued.
    auto caller = enqueueAgainAfter(queue, log);
    auto second = queue.run([this] { log.push_back("second"); });
    auto third = enqueue(3, 5ms);

    testing_support::runTask(std::move(caller));
    testing_support::runTask(std::move(second));
    testing_support::runTask(std::move(third));
    // Had the resumed caller kept the turn, "again" would have come straight after "end 0".
    EXPECT_THAT(log, ElementsAre("start 0", "end 0", "second", "start 3", "end 3", "again"));
}

TEST_F(SerialQueueTest, ALongRunOfStepsThatFinishAtOnceDoesNotDeepenTheStack) {
    // All of them wait behind the first and are handed the turn when it finishes; handing it
    // on recursively would overflow the stack.
    constexpr int kSteps = 100000;
    std::vector<QCoro::Task<int>> tasks;
    // The only step that suspends. It keeps the turn while the remaining 99,999 are queued, so
    // they become ready in one go.
    tasks.push_back(enqueue(0, 5ms));
    for (int i = 1; i < kSteps; ++i) {
        tasks.push_back(queue.run([i] { return i; }));
    }
    const auto values = testing_support::runTask(async::whenAll(std::move(tasks)));

    ASSERT_EQ(values.size(), static_cast<std::size_t>(kSteps));
    for (int i = 0; i < kSteps; ++i) {
        // Stops at the first mismatch instead of printing up to 100,000 failures.
        ASSERT_EQ(values[i], i);
    }
}

TEST(SerialQueueLifetime, DestroyedWhileStepsAreQueuedFinishesTheRunningOneAndFailsTheRest) {
    Log log;
    auto queue = std::make_unique<async::SerialQueue>();
    std::vector<QCoro::Task<int>> tasks;
    // Already running when the queue is destroyed, so it is allowed to end normally; the two
    // behind it have not begun.
    tasks.push_back(queue->run([&log] { return loggedStep(log, 0, 10ms); }));
    tasks.push_back(queue->run([&log] { return loggedStep(log, 1, 0ms); }));
    tasks.push_back(queue->run([&log] {
        log.push_back("plain");
        return 2;
    }));
    queue.reset();

    // Taken from the exception itself, so the test does not depend on its wording.
    const std::string closed = async::SerialQueueClosed().what();
    EXPECT_THAT(runAll(std::move(tasks)),
                ElementsAre(valueOf(0), errorOf(closed), errorOf(closed)));
    // The log proves that the closed steps were never entered, not merely that their callers got
    // an error.
    EXPECT_THAT(log, ElementsAre("start 0", "end 0"));
}

TEST(SerialQueueLifetime, DestroyedWhileIdleAfterItsStepsFinished) {
    Log log;
    auto queue = std::make_unique<async::SerialQueue>();
    auto task = queue->run([&log] { return loggedStep(log, 0, 1ms); });
    // A running step counts as busy even when nothing waits behind it.
    EXPECT_FALSE(queue->isIdle());
    EXPECT_EQ(testing_support::runTask(std::move(task)), 0);
    EXPECT_TRUE(queue->isIdle());
    queue.reset();
    EXPECT_THAT(log, ElementsAre("start 0", "end 0"));
}

// Ways for the middle one of three steps to fail.
struct FailingStepCase {
    const char* name;
    // Queues the failing step on the given queue and returns the caller's task. The log is passed
    // on by reference and must outlive that task.
    std::function<QCoro::Task<int>(async::SerialQueue&, Log&)> enqueue;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FailingStepCase& c, std::ostream* os) {
    *os << c.name;
}

QCoro::Task<int> throwAfterAWait(Log& log) {
    log.push_back("start 1");
    co_await QCoro::sleepFor(5ms);
    log.push_back("end 1");
    throw std::runtime_error("step 1 failed");
}

QCoro::Task<int> throwBeforeAnyWait(Log& log) {
    log.push_back("start 1");
    throw std::runtime_error("step 1 failed");
    // Unreachable, but needed to make this a coroutine, so that the exception is stored in the
    // task and not thrown by the call.
    co_return 0;
}

const FailingStepCase kFailingSteps[] = {
    {"ThrowsAfterAWait",
     [](async::SerialQueue& queue, Log& log) {
         return queue.run([&log] { return throwAfterAWait(log); });
     }},
    {"ThrowsBeforeItsFirstWait",
     [](async::SerialQueue& queue, Log& log) {
         return queue.run([&log] { return throwBeforeAnyWait(log); });
     }},
    {"ThrowsInsteadOfReturningATask",
     [](async::SerialQueue& queue, Log& log) {
         // The body has no coroutine keyword, so despite its return type this is an ordinary
         // function: it throws before any task exists, and the queue has to catch that too.
         return queue.run([&log]() -> QCoro::Task<int> {
             log.push_back("start 1");
             throw std::runtime_error("step 1 failed");
         });
     }},
    {"PlainStepThrows",
     [](async::SerialQueue& queue, Log& log) {
         // Returns a plain int, so here the exception comes from the step's own call, with no task
         // involved at any point.
         return queue.run([&log]() -> int {
             log.push_back("start 1");
             throw std::runtime_error("step 1 failed");
         });
     }},
};

class SerialQueueFailure : public ::testing::TestWithParam<FailingStepCase> {};

TEST_P(SerialQueueFailure, FailsOnlyItsOwnCallerAndTheNextStepStillRuns) {
    Log log;
    async::SerialQueue queue;
    std::vector<QCoro::Task<int>> tasks;
    tasks.push_back(queue.run([&log] { return loggedStep(log, 0, 10ms); }));
    // Sits between a step that is still waiting and one that follows, so both neighbours show
    // whether the failure spreads.
    tasks.push_back(GetParam().enqueue(queue, log));
    tasks.push_back(queue.run([&log] { return loggedStep(log, 2, 1ms); }));

    EXPECT_THAT(runAll(std::move(tasks)),
                ElementsAre(valueOf(0), errorOf("step 1 failed"), valueOf(2)));
    // The failed step started only after the first had ended, the last only after it failed.
    ASSERT_GE(log.size(), 5u);
    // The log has five entries, or six when the failing step gets as far as "end 1". Comparing the
    // first three and the last two fits both lengths.
    EXPECT_THAT(std::vector<std::string>(log.begin(), log.begin() + 3),
                ElementsAre("start 0", "end 0", "start 1"));
    EXPECT_THAT(std::vector<std::string>(log.end() - 2, log.end()),
                ElementsAre("start 2", "end 2"));
    // A failed step must give back its turn, or the queue would stay busy for good.
    EXPECT_TRUE(queue.isIdle());
}

INSTANTIATE_TEST_SUITE_P(Steps, SerialQueueFailure, ::testing::ValuesIn(kFailingSteps),
                         testing_support::CaseName{});

} // namespace
