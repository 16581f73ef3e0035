/*
 * Keeps one consent flag in step with the preference store and the crash-report service, and
 * forwards errors while that flag is on. init() and setEnabled() both set the flag first and then
 * run apply(), which passes it to the service. record() reads the same flag on each call, so an
 * error recorded before init() has run is logged but not sent.
 */
#include "app/account/crash_reports.h"

#include "app/account/account_service.h"
#include "app/platform/crash_report_service.h"
#include "app/platform/preferences.h"
#include "app/stores/shell_preference_keys.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCrash, "vexalune.crash")

// Runs the service's record operation to its end, dropping whatever it fails with: crash
// reporting must never reach the error hooks it serves.
QCoro::Task<void> sendIgnoringFailure(CrashReportService* service, QString error,
                                      QString stackTrace, bool fatal) {
    try {
        co_await service->recordError(std::move(error), std::move(stackTrace), fatal);
    } catch (const std::exception& e) {
        qCDebug(lcCrash) << "The crash-report service failed to record:" << e.what();
    } catch (...) {
        qCDebug(lcCrash) << "The crash-report service failed to record";
    }
}
} // namespace

bool CrashReports::usable() {
    return AccountService::available;
}

QCoro::Task<void> CrashReports::init() {
    enabled = Preferences::instance().getBool(shell_keys::sendCrashReports).value_or(false);
    co_await apply();
}

QCoro::Task<void> CrashReports::setEnabled(bool on) {
    enabled = on;
    // A failed store is only logged: the new choice still holds for this run, while the next start
    // reads whatever the store kept.
    if (!Preferences::instance().setBool(shell_keys::sendCrashReports, on)) {
        qCWarning(lcCrash) << "Could not store the crash-report consent";
    }
    co_await apply();
}

QCoro::Task<void> CrashReports::apply() {
    if (!usable()) {
        co_return;
    }
    CrashReportService* service = CrashReportService::instance();
    if (service == nullptr) {
        co_return;
    }
    try {
        co_await service->setCollectionEnabled(enabled);
    } catch (const std::exception& e) {
        qCDebug(lcCrash) << "The crash-report service did not switch collection:" << e.what();
    } catch (...) {
        qCDebug(lcCrash) << "The crash-report service did not switch collection";
    }
}

void CrashReports::record(const QString& error, const QString& stackTrace, bool fatal) noexcept {
    try {
        // Worked out once, so that the log line and the sending below agree. With consent off, the
        // later tests are not evaluated and the line ends in "(not reported)".
        const bool send = enabled && usable() && CrashReportService::instance() != nullptr;
        qCDebug(lcCrash).noquote().nospace()
            << (fatal ? "Fatal error: " : "Error: ") << error
            << (send ? " (reported)" : " (not reported)")
            << (stackTrace.isEmpty() ? QString() : u'\n' + stackTrace);
        if (send) {
            // Dropping the running task lets it finish on its own.
            sendIgnoringFailure(CrashReportService::instance(), error, stackTrace, fatal);
        }
    } catch (...) {
        // Nothing a failing report does may disturb the application.
    }
}
