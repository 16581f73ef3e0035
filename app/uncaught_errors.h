#pragma once

// The reports of errors nobody caught, as start-up wires them: each writes one debug-log entry
// ("Uncaught error", category "Vexalune", severity 1000, the error and where it came from) and
// then goes to CrashReports::record. Framework errors (QML engine errors, exceptions escaping an
// event handler) are reported as non-fatal, everything else that escapes (a detached task, a
// failure of the application before its window shows) as fatal. Static; installed and called on
// the UI thread.

#include "engine/engine_view.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <exception>

class UncaughtErrors {
public:
    UncaughtErrors() = delete;

    // One debug-log entry, then the crash report. `stack` is where the error happened, as far
    // as it is known (empty when nothing is). Never throws.
    static void report(const QString& error, const QString& stack, bool fatal = false) noexcept;

    // The error callback of a start-up load: awaits the load; its failure is reported as
    // non-fatal, the error text naming the load (`what`), and is not passed on, so start-up goes
    // on with that part's defaults.
    static QCoro::Task<void> logUncaught(QCoro::Task<void> load, QString what);

    // The framework hook: the hook installed before (if any) runs first with the details, then
    // a non-fatal report with their location as the stack. QML engine warnings of the view's
    // engine become framework errors (and are not printed a second time by Qt).
    static void installFrameworkHook(engine::EngineView& view);

    // The platform hook: an error outside the framework (a detached task that fails, a failure
    // the host meets before the window shows) is reported as fatal, the error text naming what
    // failed; the application keeps running unless its caller ends it.
    static void installPlatformHook();

private:
    // The error text of a failure of something named: "<what> failed: <the exception's text>".
    static QString describe(const QString& what, const std::exception_ptr& error);
};
