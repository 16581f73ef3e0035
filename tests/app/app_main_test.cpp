// The whole start-up sequence with real libmpv (no audio), a temporary preferences store and a
// view that records the root item instead of showing it; and the reports of what start-up
// leaves uncaught, as they reach the crash-report service.
#include "app/account/account_service.h"
#include "app/account/crash_reports.h"
#include "app/app_main.h"
#include "app/async/detach.h"
#include "app/platform/crash_report_service.h"
#include "app/platform/framework_errors.h"
#include "app/platform/preferences.h"
#include "app/player/audio_handler.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"
#include "app/uncaught_errors.h"
#include "engine/engine_view.h"
#include "engine/local_messenger_pair.h"

#include "support/case_name.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <qcoro/qcorotimer.h>

#include <QQmlEngine>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

// Owns a real QML engine, because start-up needs one to work with, while the source it is given is
// only stored. The pointer handed out stays owned by the view, so the view has to outlive whatever
// uses the engine. A second source would overwrite the first.
class RecordingView final : public engine::EngineView {
public:
    QQmlEngine* qmlEngine() override { return &engine; }
    void setRootSource(const QUrl& source) override { root = source; }

    QQmlEngine engine;
    QUrl root;
};

// Records every report handed to it.
class RecordingCrashService final : public CrashReportService {
public:
    struct Recorded {
        QString error;
        QString stack;
        bool fatal;
    };

    QCoro::Task<void> setCollectionEnabled(bool) override { co_return; }
    // Contains no wait, and a QCoro task runs as soon as it is called, so the entry is already in
    // the list when the call returns, whether or not the caller awaits the task.
    QCoro::Task<void> recordError(QString error, QString stackTrace, bool fatal) override {
        recorded.push_back({error, stackTrace, fatal});
        co_return;
    }

    std::vector<Recorded> recorded;
};

// Every report reaches the recording service: consent given, back end available.
class ReportsReachTheService {
public:
    // Sets process-wide state, so only one of these may live at a time. The service member is
    // complete before this body runs, so the registered pointer refers to a finished object.
    ReportsReachTheService() {
        CrashReportService::setInstance(&service);
        CrashReports::enabled = true;
        AccountService::available = true;
    }
    // Runs before the service member is destroyed, so the global pointer is withdrawn while it is
    // still valid. The two hooks are cleared as well: the cases install them without removing
    // them, and they would otherwise carry over into the next test. The flags go back to false,
    // not to whatever they were before.
    ~ReportsReachTheService() {
        CrashReportService::setInstance(nullptr);
        CrashReports::enabled = false;
        AccountService::available = false;
        async::setUncaughtErrorReporter({});
        FrameworkErrors::install({});
    }

    RecordingCrashService service;
};

// The debug-log entries of uncaught errors written while it lives.
class UncaughtLog {
public:
    // Empties the list first, since it is static and would still hold the entries of an earlier
    // test.
    UncaughtLog() {
        entries().clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture anything; that is
        // why the entries live in a static list and not in a member.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& message) {
                // The category can be null, so it is tested before it is compared. Messages of
                // other categories are dropped and not passed to the previous handler.
                if (context.category && QByteArrayView(context.category) == "Vexalune") {
                    entries() << message;
                }
            });
    }
    // Puts back the handler found at construction, so nested instances must end in reverse order.
    ~UncaughtLog() { qInstallMessageHandler(m_previous); }
    static QStringList& entries() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler m_previous;
};

TEST(AppMain, DamagedPlayerSettingsStartWithDefaultsReportNothingAndTheHandlerIsSetOnce) {
    testing_support::TemporaryPreferences prefs;
    prefs->setString(QStringLiteral("player_prefs_v1"), QStringLiteral("{\"speed\": 2.0, broken"));
    // Three different speeds make the outcome unambiguous: 2.0 would mean that the damaged text
    // was partly used, 3.0 that the old value was left alone, and only 1.0 that the defaults were
    // applied.
    PlayerPrefs::speed = 3.0;

    engine::LocalMessengerPair messengers;
    RecordingView view;
    UncaughtLog log;
    // Awaits start-up to its end, so the checks below see its final state. The unknown flag and
    // the empty argument must not stop it.
    testing_support::runTask(appMain({QStringLiteral("--flag"), QString()}, messengers.app(), view),
                             std::chrono::seconds(30));

    EXPECT_EQ(view.root, QUrl(QStringLiteral("qrc:/Vexalune/Mirandel.qml")));
    EXPECT_DOUBLE_EQ(PlayerPrefs::speed, 1.0);
    EXPECT_TRUE(UncaughtLog::entries().isEmpty())
        << UncaughtLog::entries().join(u'\n').toStdString();
    ASSERT_TRUE(hasAudioHandler());
    // A second handler is refused with an exception, even though it is of a valid type.
    EXPECT_THROW(setAudioHandler(std::make_unique<PlaybackAudioHandler>()), std::logic_error);
    // The handler and both hooks are global and outlast start-up. They are released here, while
    // the messengers and the view still exist, so that later tests begin without them.
    releaseAudioHandlerAtExit();
    async::setUncaughtErrorReporter({});
    FrameworkErrors::install({});
}

// Even a wait of zero goes through the event loop, so the failure comes after the caller has
// already received a suspended task.
QCoro::Task<void> failingLoad() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    throw std::runtime_error("the store is locked");
}

// What start-up leaves uncaught, each the way its hook reports it.
struct ReportCase {
    // Shown in the test's name and, through PrintTo, in failure messages, where the function
    // member has no readable form.
    const char* name;
    std::function<void(RecordingView&)> fail;
    QString error;
    QString stack;
    bool fatal;
    friend void PrintTo(const ReportCase& value, std::ostream* out) { *out << value.name; }
};

class UncaughtReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(UncaughtReport, ReachesTheServiceWithWhatFailedAndWhere) {
    ReportsReachTheService reports;
    RecordingView view;
    UncaughtLog log;
    // The service and the log must already be in place here, because a case may report before this
    // call returns.
    GetParam().fail(view);
    // A report may need the event loop, so the test waits for the first one and then requires that
    // there is exactly one, which catches a failure reported twice.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !reports.service.recorded.empty(); }));
    ASSERT_EQ(reports.service.recorded.size(), 1u);
    const auto& recorded = reports.service.recorded.front();
    EXPECT_EQ(recorded.error, GetParam().error);
    EXPECT_EQ(recorded.stack, GetParam().stack);
    EXPECT_EQ(recorded.fatal, GetParam().fatal);
    ASSERT_EQ(UncaughtLog::entries().size(), 1);
    EXPECT_TRUE(UncaughtLog::entries().front().startsWith(u"Uncaught error"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UncaughtReport,
    ::testing::Values(
        // A failing load is reported as non-fatal, and start-up goes on past it.
        ReportCase{"AFailingStartUpLoad",
                   [](RecordingView&) {
                       // Stays false if the failure is rethrown to the awaiting coroutine, so it
                       // shows that the wrapper ends normally after reporting.
                       bool wentOn = false;
                       // The lambda is kept in a named variable because a coroutine reads its
                       // captures from the lambda object, which must therefore live until the task
                       // ends.
                       auto load = [&]() -> QCoro::Task<void> {
                           co_await UncaughtErrors::logUncaught(failingLoad(),
                                                                QStringLiteral("AppTheme.load"));
                           wentOn = true;
                       };
                       testing_support::runTask(load());
                       EXPECT_TRUE(wentOn);
                   },
                   QStringLiteral("AppTheme.load failed: the store is locked"), QString(), false},
        // An exception escaping an event handler, as GuardedApplication hands it on.
        ReportCase{"AFrameworkError",
                   [](RecordingView& view) {
                       bool earlierHookRan = false;
                       // Installed before the application's own hook, to check that the later hook
                       // still calls the one it found.
                       FrameworkErrors::install(
                           [&](const FrameworkErrorDetails&) { earlierHookRan = true; });
                       UncaughtErrors::installFrameworkHook(view);
                       // Here the context travels as the stack text and the error is the bare
                       // message. The other two cases put the context in front of the message and
                       // leave the stack empty.
                       FrameworkErrors::report(
                           {std::make_exception_ptr(std::runtime_error("a handler failed")),
                            QStringLiteral("while delivering event 1 to QTimer")});
                       EXPECT_TRUE(earlierHookRan);
                   },
                   QStringLiteral("a handler failed"),
                   QStringLiteral("while delivering event 1 to QTimer"), false},
        // A detached task that fails, and what the host meets before the window shows.
        ReportCase{"AFailureOutsideTheFramework",
                   [](RecordingView&) {
                       // Connects the reporter that the next call uses. Of the three cases, only
                       // this route marks its report as fatal.
                       UncaughtErrors::installPlatformHook();
                       async::reportUncaught(
                           std::make_exception_ptr(std::runtime_error("libmpv did not start")),
                           QStringLiteral("application entry"));
                   },
                   QStringLiteral("application entry failed: libmpv did not start"), QString(),
                   true}),
    testing_support::CaseName{});

} // namespace
