/*
 * Serves reads, writes and removals from the secrets map after one turn of the event loop, so the
 * flags and secrets as they stand after that turn decide the result.
 */
#include "support/fake_credential_store.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace testing_support {

namespace {
QCoro::Task<void> oneTurn() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(0));
    co_await timer;
}
} // namespace

QCoro::Task<CredentialRead> FakeCredentialStore::read(QString key) {
    co_await oneTurn();
    CredentialRead result;
    // Checked before the lookup, so a failing read hides a secret that exists instead of reporting
    // NoEntry.
    if (failReads) {
        result.status = CredentialRead::Status::Failed;
    } else if (secrets.contains(key)) {
        result.status = CredentialRead::Status::Found;
        result.secret = secrets.value(key);
    } else {
        result.status = CredentialRead::Status::NoEntry;
    }
    co_return result;
}

QCoro::Task<void> FakeCredentialStore::write(QString key, QString secret) {
    co_await oneTurn();
    if (failWrites) {
        throw CredentialStoreError(QStringLiteral("the fake refuses writes"));
    }
    // Reached only by writes that succeed: a refused one changes neither writtenKeys nor secrets.
    writtenKeys.append(key);
    secrets.insert(key, secret);
}

QCoro::Task<void> FakeCredentialStore::remove(QString key) {
    co_await oneTurn();
    if (failRemoves) {
        throw CredentialStoreError(QStringLiteral("the fake refuses removals"));
    }
    removedKeys.append(key);
    secrets.remove(key);
}

} // namespace testing_support
