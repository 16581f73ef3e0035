#include "app/async/detach.h"

#include <QLoggingCategory>

namespace async {
namespace {
Q_LOGGING_CATEGORY(lcAsync, "vexalune.async")

UncaughtErrorReporter& installedReporter() {
    static UncaughtErrorReporter reporter;
    return reporter;
}
} // namespace

void setUncaughtErrorReporter(UncaughtErrorReporter reporter) {
    installedReporter() = std::move(reporter);
}

QString describeException(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
    return QStringLiteral("no exception");
}

void reportUncaught(std::exception_ptr error, const QString& context) noexcept {
    try {
        if (const auto& reporter = installedReporter()) {
            reporter(error, context);
            return;
        }
        qCWarning(lcAsync).noquote() << context << "failed:" << describeException(error);
    } catch (...) {
        // A reporter that throws must not take the event loop down with it.
    }
}

} // namespace async
