/*
 * Checks that async::whenAll ends only once its last task has finished, whether the tasks succeed
 * or fail, and which value order or which error comes out. The tests build small coroutine steps
 * that raise a shared counter, pass them to whenAll, mostly inside a collecting coroutine, and
 * drive the result with runTask. Because the counter is read straight after whenAll resumes, a
 * count below the number of steps means it came back too soon. The steps hold the counter by
 * reference across their waits, so it has to outlive them.
 */
#include "app/async/when_all.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kNoWait = -1;

struct Step {
    int delayMs; // kNoWait: finishes without suspending
    int value;
    bool fails;
};

// Step is taken by value so the coroutine frame keeps its own copy across the wait, while finished
// is a reference and must live until the task ends. A QCoro::Task starts running at the call, so a
// kNoWait step is already done when it reaches whenAll.
QCoro::Task<int> runStep(Step step, int& finished) {
    if (step.delayMs != kNoWait) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(step.delayMs));
    }
    // Counts before the throw, so a failing step is a finished step too and the expected count is
    // the number of steps in both outcomes.
    ++finished;
    if (step.fails) {
        throw std::runtime_error("step " + std::to_string(step.value));
    }
    co_return step.value;
}

// Drops the value but lets the exception of runStep through, so the void overload meets the same
// delays and failures.
QCoro::Task<void> runVoidStep(Step step, int& finished) {
    co_await runStep(step, finished);
}

// After a failure values stays empty, because the assignment from whenAll is not reached.
struct Outcome {
    std::vector<int> values;
    std::optional<std::string> error;
    int finishedWhenDone = 0;
};

// Records how whenAll ended and how many steps had finished at that moment.
QCoro::Task<Outcome> collect(std::vector<QCoro::Task<int>> tasks, const int& finished) {
    Outcome outcome;
    try {
        outcome.values = co_await async::whenAll(std::move(tasks));
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    outcome.finishedWhenDone = finished;
    co_return outcome;
}

QCoro::Task<Outcome> collectVoid(std::vector<QCoro::Task<void>> tasks, const int& finished) {
    Outcome outcome;
    try {
        co_await async::whenAll(std::move(tasks));
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    outcome.finishedWhenDone = finished;
    co_return outcome;
}

struct WhenAllCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> expectedValues;
    std::optional<std::string> expectedError;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WhenAllCase& c, std::ostream* os) {
    *os << c.name;
}

// In the first case the steps finish in the order 4, 3, 2, 1 and the values must still read 1, 2,
// 3, 4. In the third, step 2 fails at once and step 1 only after 30 ms, yet "step 1" is expected:
// position in the list decides, not time.
const WhenAllCase kCases[] = {
    {"ValuesKeepInputOrderWhenTasksFinishInReverse",
     {{30, 1, false}, {20, 2, false}, {10, 3, false}, {kNoWait, 4, false}},
     {1, 2, 3, 4},
     std::nullopt},
    {"TasksThatNeverSuspend", {{kNoWait, 1, false}, {kNoWait, 2, false}}, {1, 2}, std::nullopt},
    {"FirstFailureInInputOrderWinsOverAnEarlierOne",
     {{30, 1, true}, {kNoWait, 2, true}, {10, 3, false}},
     {},
     "step 1"},
    {"FailureWaitsForSlowerTasksToFinish",
     {{kNoWait, 1, true}, {40, 2, false}, {20, 3, false}},
     {},
     "step 1"},
    {"FailureOfTheLastTask", {{10, 1, false}, {kNoWait, 2, true}}, {}, "step 2"},
    {"EmptyList", {}, {}, std::nullopt},
};

class WhenAll : public ::testing::TestWithParam<WhenAllCase> {};

TEST_P(WhenAll, EndsOnlyAfterEveryTaskFinished) {
    const auto& param = GetParam();
    int finished = 0;
    std::vector<QCoro::Task<int>> tasks;
    for (const auto& step : param.steps) {
        tasks.push_back(runStep(step, finished));
    }
    const Outcome outcome = testing_support::runTask(collect(std::move(tasks), finished));

    EXPECT_EQ(outcome.finishedWhenDone, static_cast<int>(param.steps.size()));
    EXPECT_EQ(outcome.error, param.expectedError);
    EXPECT_EQ(outcome.values, param.expectedValues);
}

TEST_P(WhenAll, VoidTasksEndOnlyAfterEveryTaskFinished) {
    const auto& param = GetParam();
    int finished = 0;
    std::vector<QCoro::Task<void>> tasks;
    for (const auto& step : param.steps) {
        tasks.push_back(runVoidStep(step, finished));
    }
    const Outcome outcome = testing_support::runTask(collectVoid(std::move(tasks), finished));

    EXPECT_EQ(outcome.finishedWhenDone, static_cast<int>(param.steps.size()));
    EXPECT_EQ(outcome.error, param.expectedError);
}

INSTANTIATE_TEST_SUITE_P(Cases, WhenAll, ::testing::ValuesIn(kCases), testing_support::CaseName{});

// No event loop runs between the calls and isReady, so an empty list must give a task that is
// finished without ever suspending.
TEST(WhenAllEmpty, CompletesBeforeItIsAwaited) {
    auto values = async::whenAll(std::vector<QCoro::Task<int>>{});
    auto nothing = async::whenAll(std::vector<QCoro::Task<void>>{});
    EXPECT_TRUE(values.isReady());
    EXPECT_TRUE(nothing.isReady());
    EXPECT_TRUE(testing_support::runTask(std::move(values)).empty());
}

QCoro::Task<QString> nameAfter(std::chrono::milliseconds delay, QString name, int& finished) {
    co_await QCoro::sleepFor(delay);
    ++finished;
    co_return name;
}

TEST(WhenAllOfDifferentTypes, GivesATupleInArgumentOrder) {
    int finished = 0;
    auto [number, name, nothing] = testing_support::runTask(async::whenAll(
        runStep({20, 7, false}, finished), nameAfter(5ms, QStringLiteral("clip"), finished),
        runVoidStep({kNoWait, 0, false}, finished)));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(name, QStringLiteral("clip"));
    EXPECT_EQ(nothing, std::monostate{});
}

// Step 2 fails at once, step 1 after 20 ms, and the name is ready after 30 ms. A whenAll that
// stopped at the first failure in time would give "step 2", and one that did not wait for the name
// would give a count below 3.
QCoro::Task<std::optional<std::string>> failureOfMixed(int& finished) {
    try {
        co_await async::whenAll(runStep({20, 1, true}, finished),
                                nameAfter(30ms, QString(), finished),
                                runVoidStep({kNoWait, 2, true}, finished));
    } catch (const std::exception& e) {
        co_return std::string(e.what()) + " after " + std::to_string(finished);
    }
    co_return std::nullopt;
}

TEST(WhenAllOfDifferentTypes, RethrowsTheFirstFailureInArgumentOrderAfterAllFinished) {
    int finished = 0;
    EXPECT_EQ(testing_support::runTask(failureOfMixed(finished)), "step 1 after 3");
}

} // namespace
