#include "app/async/detach.h"

#include "app/async/logging.h"

#include <mutex>
#include <utility>

namespace async {
namespace {
struct InstalledReporter {
    std::mutex mutex;
    UncaughtErrorReporter reporter;
};

InstalledReporter& installed() {
    static InstalledReporter instance;
    return instance;
}
} // namespace

void setUncaughtErrorReporter(UncaughtErrorReporter reporter) {
    UncaughtErrorReporter previous;
    {
        std::lock_guard lock(installed().mutex);
        previous = std::exchange(installed().reporter, std::move(reporter));
    }
    // `previous` is destroyed outside the lock: its captures may do anything when they go.
}

QString describeException(const std::exception_ptr& error) noexcept {
    if (!error) {
        return QStringLiteral("no exception");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        try {
            return QString::fromUtf8(e.what());
        } catch (...) {
        }
    } catch (...) {
    }
    return QStringLiteral("unknown exception");
}

void reportUncaught(std::exception_ptr error, const QString& context) noexcept {
    try {
        qCWarning(lcAsync).noquote() << context << "failed:" << describeException(error);
        // A copy, so that a reporter that replaces the reporter does not destroy itself mid-call.
        UncaughtErrorReporter reporter;
        {
            std::lock_guard lock(installed().mutex);
            reporter = installed().reporter;
        }
        if (reporter) {
            reporter(std::move(error), context);
        }
    } catch (...) {
        // A reporter that throws must not take the event loop down with it.
        try {
            qCWarning(lcAsync).noquote() << "the uncaught-error reporter failed for" << context;
        } catch (...) {
        }
    }
}

} // namespace async
