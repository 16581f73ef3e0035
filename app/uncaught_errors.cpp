/*
 * Brings failures from a start-up load, the framework and detached work together in report, which
 * logs the error and then records it. The two install functions only register callbacks that end
 * there. QML warnings take a longer way: they are first turned into framework errors, so they pass
 * through the same hook chain as the others.
 */
#include "app/uncaught_errors.h"

#include "app/account/crash_reports.h"
#include "app/async/detach.h"
#include "app/platform/framework_errors.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQmlError>

#include <stdexcept>

namespace {
Q_LOGGING_CATEGORY(lcVexalune, "Vexalune")

// Severity of an uncaught error in the debug log ("severe").
constexpr int kUncaughtSeverity = 1000;
} // namespace

void UncaughtErrors::report(const QString& error, const QString& stack, bool fatal) noexcept {
    // Logging allocates and may throw, which would end the program in a noexcept function.
    // Swallowing the exception here also lets the crash record below still be made.
    try {
        qCCritical(lcVexalune).noquote()
            << "Uncaught error" << QStringLiteral("[severity %1]").arg(kUncaughtSeverity) << error
            << (stack.isEmpty() ? QString() : QStringLiteral("\n") + stack);
    } catch (...) {
    }
    CrashReports::record(error, stack, fatal);
}

QString UncaughtErrors::describe(const QString& what, const std::exception_ptr& error) {
    return QStringLiteral("%1 failed: %2").arg(what, async::describeException(error));
}

// Both parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the load suspends and the caller has moved on.
QCoro::Task<void> UncaughtErrors::logUncaught(QCoro::Task<void> load, QString what) {
    try {
        co_await load;
    } catch (...) {
        // A C++ exception carries no stack; the load's name says where it came from.
        report(describe(what, std::current_exception()), QString());
    }
}

void UncaughtErrors::installFrameworkHook(engine::EngineView& view) {
    // install returns the hook it replaces, so an empty one is put in briefly to obtain the
    // previous hook for the lambda to capture.
    FrameworkErrorHook previous = FrameworkErrors::install({});
    FrameworkErrors::install([previous](const FrameworkErrorDetails& details) {
        if (previous) {
            previous(details);
        }
        report(async::describeException(details.exception), details.stack);
    });
    if (QQmlEngine* engine = view.qmlEngine()) {
        // The report logs each error, so Qt need not print it a second time.
        engine->setOutputWarningsToStandardError(false);
        QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors) {
                FrameworkErrors::report(
                    {std::make_exception_ptr(std::runtime_error(error.description().toStdString())),
                     QStringLiteral("%1:%2").arg(error.url().toString()).arg(error.line())});
            }
        });
    }
}

void UncaughtErrors::installPlatformHook() {
    async::setUncaughtErrorReporter([](std::exception_ptr error, const QString& context) {
        report(describe(context, error), QString(), true);
    });
}
