#pragma once

// Starting a task that nobody awaits, without losing its failure.
//
// QCoro drops the exception of a task that nobody awaits. detach() wraps the task so that an
// escaping exception goes to the uncaught-error reporter instead (start-up installs one that
// writes the debug log and records a crash report). All on the thread that runs the task.

#include <qcoro/qcorotask.h>

#include <QString>

#include <exception>
#include <functional>

namespace async {

// Receives the exception of a detached task and a short text naming what failed.
using UncaughtErrorReporter = std::function<void(std::exception_ptr error, const QString& context)>;

// Installs the reporter (replacing the previous one). Without one, errors go to the warning log.
void setUncaughtErrorReporter(UncaughtErrorReporter reporter);

// Hands an error to the installed reporter. Never throws.
void reportUncaught(std::exception_ptr error, const QString& context) noexcept;

// A human-readable text of an exception (what() for std::exception, else a fixed text).
QString describeException(const std::exception_ptr& error);

namespace detail {
template <typename T>
QCoro::Task<void> runDetached(QCoro::Task<T> task, QString context) {
    try {
        co_await task;
    } catch (...) {
        reportUncaught(std::current_exception(), context);
    }
}
} // namespace detail

// Lets the task run to completion on its own; an exception it throws is reported, never lost.
template <typename T>
void detach(QCoro::Task<T>&& task, const QString& context = QStringLiteral("detached task")) {
    // Dropping a running QCoro task lets its frame free itself when it finishes.
    detail::runDetached(std::move(task), context);
}

} // namespace async
