// Crash reports: consent, the back end's availability, and a service that can fail.
#include "app/account/account_service.h"
#include "app/account/crash_reports.h"
#include "app/async/detach.h"
#include "app/platform/crash_report_service.h"
#include "app/stores/shell_preference_keys.h"

#include "support/case_name.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QLoggingCategory>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using testing_support::runTask;

// Records what it is asked; can fail at once or after a turn of the event loop.
class FakeCrashService final : public CrashReportService {
public:
    // Immediate throws before the task has suspended, so the error is there when the call returns.
    // Later throws after a suspension, when the caller may already have moved on. The two reach
    // the code under test by different routes.
    enum class Failure { None, Immediate, Later };

    struct Recorded {
        QString error;
        QString stackTrace;
        bool fatal;
    };

    Failure failure = Failure::None;
    std::vector<bool> collectionSwitches;
    std::vector<Recorded> recorded;
    // Counts every call that gets through fail(), so a collection switch adds one just as a
    // recorded error does.
    int finishedRecords = 0;

    QCoro::Task<void> setCollectionEnabled(bool on) override {
        // Noted before the possible failure, so a call that throws still shows up as an attempt.
        collectionSwitches.push_back(on);
        co_await fail();
    }

    // The strings are taken by value so that the coroutine keeps its own copies across a
    // suspension.
    QCoro::Task<void> recordError(QString error, QString stackTrace, bool fatal) override {
        recorded.push_back({error, stackTrace, fatal});
        co_await fail();
    }

private:
    QCoro::Task<void> fail() {
        if (failure == Failure::Later) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
        // Raised before the throw, so a test can wait for failing calls too. The exception is
        // still on its way to the caller at that moment.
        ++finishedRecords;
        if (failure != Failure::None) {
            throw std::runtime_error("crash-report service failed");
        }
    }
};

class CrashReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These switches are static and shared by all tests in the process, so they are reset both
        // here and in TearDown.
        CrashReports::enabled = false;
        AccountService::available = false;
        CrashReportService::setInstance(&service_);
        // Counts errors that escape from detached tasks. The callback captures this fixture, so
        // TearDown has to remove it before the object goes.
        async::setUncaughtErrorReporter(
            [this](std::exception_ptr, const QString&) { ++uncaughtErrors_; });
    }

    void TearDown() override {
        CrashReportService::setInstance(nullptr);
        AccountService::available = false;
        CrashReports::enabled = false;
        async::setUncaughtErrorReporter({});
    }

    // Lets pending service operations finish.
    void settle() {
        // A pass can resume a coroutine that queues further work, so several are made.
        // processEvents does not wait when nothing is pending, so this suits only work that is
        // already due.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    testing_support::TemporaryPreferences preferences_;
    FakeCrashService service_;
    int uncaughtErrors_ = 0;
};

// Consent and availability decide whether anything reaches the service.
struct ConsentCase {
    const char* name;
    // Empty means the question was never answered and the key stays unwritten, which is a
    // different starting point from a stored false.
    std::optional<bool> storedConsent;
    bool available;
    bool sent;
};

class CrashReportsConsent : public CrashReportsTest,
                            public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(CrashReportsConsent, SendsOnlyWithConsentWhereAvailable) {
    const ConsentCase& c = GetParam();
    if (c.storedConsent) {
        ASSERT_TRUE(preferences_->setBool(shell_keys::sendCrashReports, *c.storedConsent));
    }
    AccountService::available = c.available;
    runTask(CrashReports::init());
    // enabled mirrors the consent alone. In the givenWithoutBackEnd case it is true and still
    // nothing is sent, so sending needs both conditions.
    EXPECT_EQ(CrashReports::enabled, c.storedConsent.value_or(false));

    CrashReports::record(QStringLiteral("boom"), QStringLiteral("#0 main"), false);
    settle();
    EXPECT_EQ(service_.recorded.size(), c.sent ? 1u : 0u);
    // The collection switch is touched only where the back end is available, and then set to
    // the consent.
    if (c.available) {
        // The neverAsked case therefore expects exactly one switch, to false: an unanswered
        // question turns collection off explicitly and does not leave the service at its own
        // default.
        EXPECT_EQ(service_.collectionSwitches, std::vector<bool>{c.storedConsent.value_or(false)});
    } else {
        EXPECT_TRUE(service_.collectionSwitches.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashReportsConsent,
                         ::testing::Values(ConsentCase{"neverAsked", std::nullopt, true, false},
                                           ConsentCase{"refused", false, true, false},
                                           ConsentCase{"givenAndAvailable", true, true, true},
                                           ConsentCase{"givenWithoutBackEnd", true, false, false},
                                           ConsentCase{"neverAskedWithoutBackEnd", std::nullopt,
                                                       false, false}),
                         testing_support::CaseName{});

TEST_F(CrashReportsTest, ThisBuildNeverSends) {
    // The back end's own initialisation fails on this build: accounts stay unavailable.
    runTask(AccountService::init());
    ASSERT_FALSE(AccountService::available);
    runTask(CrashReports::setEnabled(true));
    CrashReports::record(QStringLiteral("boom"), QString(), true);
    settle();
    EXPECT_TRUE(service_.recorded.empty());
    EXPECT_TRUE(service_.collectionSwitches.empty());
    // The choice is saved even though nothing could be sent.
    EXPECT_EQ(preferences_->getBool(shell_keys::sendCrashReports), true);
}

TEST_F(CrashReportsTest, ErrorsBeforeInitAreNotSent) {
    ASSERT_TRUE(preferences_->setBool(shell_keys::sendCrashReports, true));
    AccountService::available = true;
    // Consent is stored and the back end is available, but init has not run, so enabled is still
    // false. Recording goes by that flag and does not look up the stored preference.
    CrashReports::record(QStringLiteral("early"), QString(), false);
    settle();
    EXPECT_TRUE(service_.recorded.empty());
}

TEST_F(CrashReportsTest, PassesErrorStackAndFatalFlag) {
    AccountService::available = true;
    runTask(CrashReports::setEnabled(true));
    CrashReports::record(QStringLiteral("uncaught"), QStringLiteral("#0 f\n#1 g"), true);
    CrashReports::record(QStringLiteral("framework"), QStringLiteral("#0 qml"), false);
    settle();
    // Fatal, because the lines below index both entries and would read past the end of a shorter
    // vector.
    ASSERT_EQ(service_.recorded.size(), 2u);
    EXPECT_EQ(service_.recorded[0].error, QStringLiteral("uncaught"));
    EXPECT_EQ(service_.recorded[0].stackTrace, QStringLiteral("#0 f\n#1 g"));
    EXPECT_TRUE(service_.recorded[0].fatal);
    EXPECT_EQ(service_.recorded[1].error, QStringLiteral("framework"));
    EXPECT_FALSE(service_.recorded[1].fatal);
}

TEST_F(CrashReportsTest, WithdrawingConsentSwitchesCollectionOffAtOnce) {
    AccountService::available = true;
    runTask(CrashReports::setEnabled(true));
    runTask(CrashReports::setEnabled(false));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(service_.collectionSwitches, (std::vector<bool>{true, false}));
    EXPECT_EQ(preferences_->getBool(shell_keys::sendCrashReports), false);
    CrashReports::record(QStringLiteral("after"), QString(), false);
    settle();
    EXPECT_TRUE(service_.recorded.empty());
}

TEST_F(CrashReportsTest, AvailableBackEndWithoutAServiceSendsNothing) {
    CrashReportService::setInstance(nullptr);
    AccountService::available = true;
    runTask(CrashReports::setEnabled(true));
    CrashReports::record(QStringLiteral("boom"), QString(), false);
    settle();
    EXPECT_TRUE(CrashReports::enabled);
    // Consent stays on without a service, and the missing instance must not surface as an error
    // from a detached task either.
    EXPECT_EQ(uncaughtErrors_, 0);
}

class CrashServiceFailure : public CrashReportsTest,
                            public ::testing::WithParamInterface<FakeCrashService::Failure> {};

TEST_P(CrashServiceFailure, IsSwallowed) {
    service_.failure = GetParam();
    AccountService::available = true;
    // An exception from the collection switch would come out of runTask and fail the test, so
    // returning normally shows that setEnabled swallowed it.
    runTask(CrashReports::setEnabled(true));
    CrashReports::record(QStringLiteral("boom"), QString(), true);
    // Two calls are due: the collection switch from setEnabled and the recorded error.
    ASSERT_TRUE(testing_support::waitUntil([&] { return service_.finishedRecords == 2; }));
    // The counter goes up just before the throw, so an escaping error could reach the reporter
    // only after the wait has ended. These turns give it time to be counted.
    settle();
    EXPECT_EQ(service_.recorded.size(), 1u);
    EXPECT_EQ(uncaughtErrors_, 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, CrashServiceFailure,
                         ::testing::Values(FakeCrashService::Failure::Immediate,
                                           FakeCrashService::Failure::Later),
                         [](const ::testing::TestParamInfo<FakeCrashService::Failure>& param) {
                             return param.param == FakeCrashService::Failure::Immediate
                                        ? std::string("immediate")
                                        : std::string("later");
                         });

// Every recorded error reaches the debug log, sent or not.
QStringList* capturedLog = nullptr;

// While installed, this handler drops messages of other categories and does not pass them on to
// the previous handler.
void captureMessage(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (capturedLog != nullptr && qstrcmp(context.category, "vexalune.crash") == 0) {
        capturedLog->append(message);
    }
}

TEST_F(CrashReportsTest, RecordWritesTheDebugLog) {
    QStringList log;
    capturedLog = &log;
    QLoggingCategory::setFilterRules(QStringLiteral("vexalune.crash.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    // Consent and availability are both off here, so the log entry cannot depend on the error
    // being sent.
    CrashReports::record(QStringLiteral("disk on fire"), QStringLiteral("#0 burn()"), true);
    // Handler, filter rules and pointer are put back before the first assertion. A failing ASSERT
    // returns at once and would otherwise leave the handler with a pointer to a list that no
    // longer exists.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    capturedLog = nullptr;
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.front().contains(QStringLiteral("disk on fire")));
    EXPECT_TRUE(log.front().contains(QStringLiteral("#0 burn()")));
    EXPECT_TRUE(log.front().contains(QStringLiteral("Fatal")));
}

} // namespace
