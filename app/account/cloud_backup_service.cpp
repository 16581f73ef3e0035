#include "app/account/cloud_backup_service.h"

#include "app/account/account_service.h"
#include "app/async/detach.h"
#include "app/platform/cloud_backend.h"

#include <qcoro/qcorotimer.h>
#include <qcoro/qcorosignal.h>

#include <QTimer>

#include <exception>
#include <functional>
#include <memory>

namespace {

std::optional<std::chrono::milliseconds>& timeLimitOverride() {
    static std::optional<std::chrono::milliseconds> value;
    return value;
}

std::chrono::milliseconds timeLimit() {
    return timeLimitOverride().value_or(std::chrono::seconds(20));
}

AccountError fromStoreCode(const QString& code) {
    if (code == u"unavailable" || code == u"deadline-exceeded") {
        return AccountError::network;
    }
    if (code == u"resource-exhausted") {
        return AccountError::tooManyRequests;
    }
    return AccountError::unknown;
}

// What a call left for its waiter: the answer or the failure. The timer wakes the waiter: at
// the time limit, or at once when the call has finished.
template <class T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;
    bool finished = false;
    QTimer wake;
};

// Runs one action on the document of the signed-in user under the time limit, its failures
// mapped. The time limit only stops the waiting: the request itself is not withdrawn.
template <class T>
QCoro::Task<T> run(std::function<QCoro::Task<T>(CloudBackend&, QString uid)> action) {
    CloudBackend* client = CloudBackend::instance();
    const std::optional<QString> uid = AccountService::uid();
    if (!client || !uid) {
        throw AccountException(AccountError::unavailable);
    }
    auto outcome = std::make_shared<Outcome<T>>();
    outcome->wake.setSingleShot(true);
    outcome->wake.start(timeLimit());
    async::detach(
        [](std::shared_ptr<Outcome<T>> into,
           std::function<QCoro::Task<T>(CloudBackend&, QString)> step, CloudBackend* on,
           QString id) -> QCoro::Task<void> {
            try {
                auto stepping = step(*on, id);
                into->value = co_await stepping;
            } catch (...) {
                into->failure = std::current_exception();
            }
            into->finished = true;
            into->wake.start(0);
        }(outcome, action, client, *uid),
        QStringLiteral("cloud backup call"));
    if (!outcome->finished) {
        co_await outcome->wake;
        // This runs inside the timer's signal: the outcome, and the timer with it, goes on the
        // next turn of the event loop rather than under the signal.
        QTimer::singleShot(0, [keep = outcome] { Q_UNUSED(keep); });
    }
    if (!outcome->finished) {
        throw AccountException(AccountError::network);
    }
    if (outcome->failure) {
        try {
            std::rethrow_exception(outcome->failure);
        } catch (const CloudStoreError& error) {
            throw AccountException(fromStoreCode(error.code));
        }
    }
    co_return std::move(*outcome->value);
}

QCoro::Task<std::optional<CloudBackupFields>> readFields() {
    auto reading = run<std::optional<CloudBackupFields>>(
        [](CloudBackend& client, QString uid) -> QCoro::Task<std::optional<CloudBackupFields>> {
            auto read = client.readBackup(uid);
            co_return co_await read;
        });
    co_return co_await reading;
}

} // namespace

void CloudBackupService::setTimeLimitForTesting(std::optional<std::chrono::milliseconds> limit) {
    timeLimitOverride() = limit;
}

QCoro::Task<void> CloudBackupService::upload(QString json) {
    // The task is a local: GCC 12 destroys a capturing lambda written inside a co_await
    // expression twice.
    auto writing = run<bool>([json](CloudBackend& client, QString uid) -> QCoro::Task<bool> {
        if (json.toUtf8().size() > kMaxBytes) {
            throw AccountException(AccountError::unknown);
        }
        auto write = client.writeBackup(uid, json);
        co_await write;
        co_return true;
    });
    co_await writing;
}

QCoro::Task<std::optional<QString>> CloudBackupService::download() {
    auto reading = readFields();
    const std::optional<CloudBackupFields> fields = co_await reading;
    co_return fields ? fields->json : std::nullopt;
}

QCoro::Task<std::optional<QDateTime>> CloudBackupService::lastBackup() {
    auto reading = readFields();
    const std::optional<CloudBackupFields> fields = co_await reading;
    co_return fields ? fields->updatedAt : std::nullopt;
}

QCoro::Task<void> CloudBackupService::deleteBackup() {
    auto deleting = run<bool>([](CloudBackend& client, QString uid) -> QCoro::Task<bool> {
        auto remove = client.deleteBackup(uid);
        co_await remove;
        co_return true;
    });
    co_await deleting;
}
