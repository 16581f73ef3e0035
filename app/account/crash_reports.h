#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

// Sends uncaught errors to the crash-report service, only with the user's consent and only where
// the cloud back end is available (never on this build: AccountService::available stays false).
// Every error recorded also goes to the debug log. Static; UI thread.
class CrashReports {
public:
    // The user's consent, stored under "send_crash_reports"; false until init() has read it.
    static inline bool enabled = false;

    // Reads the consent (missing: false), then switches the service's collection. Runs once at
    // start-up after the cloud back end's initialisation.
    static QCoro::Task<void> init();

    // Sets and stores the consent, then switches the service's collection at once.
    static QCoro::Task<void> setEnabled(bool on);

    // Hands the error to the service without waiting, when consented and usable. Never throws;
    // a failure of the service, now or later, is ignored.
    static void record(const QString& error, const QString& stackTrace, bool fatal) noexcept;

private:
    static bool usable();
    static QCoro::Task<void> apply();
};
