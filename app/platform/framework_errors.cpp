/*
 * Keeps one process-wide error hook and routes to it the exceptions that escape Qt's event
 * delivery. GuardedApplication::notify packs the exception into details and calls report, which
 * runs the hook or, when none is installed, logs a description.
 */
#include "app/platform/framework_errors.h"

#include <QLoggingCategory>

#include <utility>

#include <stdexcept>

namespace {
Q_LOGGING_CATEGORY(lcFramework, "vexalune.framework")

FrameworkErrorHook& currentHook() {
    static FrameworkErrorHook hook;
    return hook;
}

// Rethrowing is how the object behind an exception_ptr becomes readable. A null pointer and a
// thrown type outside std::exception both end at the fallback text.
QString describe(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}
} // namespace

FrameworkErrorHook FrameworkErrors::install(FrameworkErrorHook hook) {
    // Only swaps: the earlier hook keeps running only if the new one calls the returned value,
    // which may be empty.
    return std::exchange(currentHook(), std::move(hook));
}

void FrameworkErrors::report(const FrameworkErrorDetails& details) noexcept {
    try {
        if (const auto& hook = currentHook()) {
            hook(details);
            return;
        }
        qCCritical(lcFramework).noquote() << describe(details.exception) << details.stack;
    } catch (...) {
        // A failing hook must not turn one error into a crash.
    }
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        const QString where = receiver ? QString::fromUtf8(receiver->metaObject()->className())
                                       : QStringLiteral("event");
        // std::current_exception() is null outside a handler, so the details are built inside the
        // catch.
        FrameworkErrors::report({std::current_exception(),
                                 QStringLiteral("while delivering event %1 to %2")
                                     .arg(event ? int(event->type()) : 0)
                                     .arg(where)});
        return false;
    }
}
