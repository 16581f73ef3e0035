/*
 * Checks what becomes of an exception when nobody awaits the task: detaching hands it, with a
 * context text, to one process-wide reporter. The fixture installs a reporter that turns each
 * error into text and stores it, and removes it afterwards. Tasks that fail before or after their
 * first wait show when the report arrives, and further tests cover reporters that throw or replace
 * themselves during a call.
 */
#include "app/async/detach.h"

#include "support/run_task.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Takes the text by value so that the coroutine frame owns a copy, which is still there after the
// wait.
QCoro::Task<int> failAfterAWait(QString message) {
    co_await QCoro::sleepFor(5ms);
    throw std::runtime_error(message.toStdString());
}

QCoro::Task<void> failBeforeAnyWait() {
    throw std::runtime_error("bad argument");
    // Never reached, but it makes this function a coroutine. Without it the exception would leave
    // the call itself, before there was a task to detach.
    co_return;
}

// Holds a reference across the wait, so the caller's flag must live until the task has finished.
QCoro::Task<int> succeedAfterAWait(bool& finished) {
    co_await QCoro::sleepFor(5ms);
    finished = true;
    co_return 1;
}

struct Report {
    QString message;
    QString context;
};

class Detach : public ::testing::Test {
protected:
    void SetUp() override {
        async::setUncaughtErrorReporter([this](std::exception_ptr error, const QString& context) {
            reports.push_back({async::describeException(error), context});
        });
    }
    // The reporter captures the fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { async::setUncaughtErrorReporter({}); }

    std::vector<Report> reports;
};

TEST_F(Detach, AnExceptionEscapingAfterAWaitReachesTheReporterWithItsContext) {
    async::detach(failAfterAWait(QStringLiteral("disk full")),
                  QStringLiteral("saving the library"));
    // The task is still suspended in its wait, so nothing can have been reported yet.
    EXPECT_TRUE(reports.empty());

    ASSERT_TRUE(testing_support::waitUntil([&] { return !reports.empty(); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, QStringLiteral("disk full"));
    EXPECT_EQ(reports[0].context, QStringLiteral("saving the library"));
}

TEST_F(Detach, AnExceptionThrownBeforeTheFirstWaitIsReportedAtOnce) {
    async::detach(failBeforeAnyWait(), QStringLiteral("restoring choices"));

    // No event loop has run: the task had already failed when it was detached, so the report is
    // made inside that call.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, QStringLiteral("bad argument"));
    EXPECT_EQ(reports[0].context, QStringLiteral("restoring choices"));
}

TEST_F(Detach, ASuccessfulTaskReportsNothing) {
    bool finished = false;
    async::detach(succeedAfterAWait(finished), QStringLiteral("warming the cache"));

    ASSERT_TRUE(testing_support::waitUntil([&] { return finished; }));
    // Gives a report still waiting in the event queue the chance to arrive before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.empty());
}

TEST_F(Detach, AReporterThatThrowsDoesNotTakeTheEventLoopDown) {
    int calls = 0;
    async::setUncaughtErrorReporter([&calls](std::exception_ptr, const QString&) {
        ++calls;
        throw std::logic_error("reporter broke");
    });

    EXPECT_NO_THROW(async::detach(failBeforeAnyWait(), QStringLiteral("first")));
    EXPECT_NO_THROW(async::detach(failBeforeAnyWait(), QStringLiteral("second")));
    // The second call shows that a reporter stays installed after it has thrown.
    EXPECT_EQ(calls, 2);
}

TEST_F(Detach, AReporterThatReplacesItselfFinishesItsCallUnharmed) {
    // The lambda's captured text must outlive its own replacement (ASan checks the read).
    QString seen;
    async::setUncaughtErrorReporter(
        [&seen, label = QStringLiteral("first reporter")](std::exception_ptr, const QString&) {
            async::setUncaughtErrorReporter([&seen](std::exception_ptr, const QString&) {
                seen = QStringLiteral("second reporter");
            });
            // Reads the capture after the replacement, when the stored reporter is already the new
            // one.
            seen = label;
        });

    async::detach(failBeforeAnyWait(), QStringLiteral("once"));
    EXPECT_EQ(seen, QStringLiteral("first reporter"));
    async::detach(failBeforeAnyWait(), QStringLiteral("twice"));
    EXPECT_EQ(seen, QStringLiteral("second reporter"));
}

TEST(DescribeException, NamesStandardExceptionsOthersAndNone) {
    EXPECT_EQ(async::describeException(std::make_exception_ptr(std::runtime_error("boom"))),
              QStringLiteral("boom"));
    // An int does not derive from std::exception and so has no message to take.
    EXPECT_EQ(async::describeException(std::make_exception_ptr(42)),
              QStringLiteral("unknown exception"));
    EXPECT_EQ(async::describeException(nullptr), QStringLiteral("no exception"));
}

} // namespace
