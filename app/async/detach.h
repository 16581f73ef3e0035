#pragma once

// Starting a task that nobody awaits, without losing its failure.
//
// QCoro drops the exception of a task that nobody awaits. detach() wraps the task so that an
// escaping exception is logged (category "vexalune.async") and handed to the uncaught-error
// reporter (start-up installs one that writes the debug log and records a crash report).
//
// Thread affinity: the detached task runs, and its failure is reported, on the thread whose event
// loop resumes it (the thread that called detach(), for everything in this program). The reporter
// itself may be installed and called from any thread.

#include <qcoro/qcorotask.h>

#include <QString>

#include <exception>
#include <functional>

namespace async {

// Receives the exception of a detached task (never null) and a short text naming what failed.
// It runs on the thread of the failed task, inside the event loop; it should not block.
using UncaughtErrorReporter = std::function<void(std::exception_ptr error, const QString& context)>;

// Installs the reporter in place of the previous one; an empty function removes it. Thread-safe.
// A reporter may install another reporter while it runs: the running call finishes unharmed.
void setUncaughtErrorReporter(UncaughtErrorReporter reporter);

// Logs the error as a warning with its context, then hands it to the installed reporter (if any).
// Never throws: an exception thrown by the reporter is swallowed after a log line.
void reportUncaught(std::exception_ptr error, const QString& context) noexcept;

// A human-readable text of an exception: what() (as UTF-8) for a std::exception, "unknown
// exception" for anything else, "no exception" for a null pointer. Never throws.
QString describeException(const std::exception_ptr& error) noexcept;

namespace detail {
template <typename T> QCoro::Task<void> runDetached(QCoro::Task<T> task, QString context) {
    try {
        co_await task;
    } catch (...) {
        reportUncaught(std::current_exception(), context);
    }
}
} // namespace detail

// Lets the task run to completion on its own; its result is discarded and an exception it throws
// is reported through reportUncaught() with `context`, never lost. A task that has already
// finished is reported (or not) at once, inside this call.
//
// The task keeps everything it needs alive by itself; nothing of the caller is touched after this
// returns. A task that never finishes is never reported (and its frame is never freed).
template <typename T>
void detach(QCoro::Task<T>&& task, const QString& context = QStringLiteral("detached task")) {
    // Dropping a running QCoro task lets its frame free itself when it finishes.
    detail::runDetached(std::move(task), context);
}

} // namespace async
