/*
 * Keeps all its state in members that a test sets and reads directly. The overridden coroutines
 * first give up one turn of the event loop, then look at the failure code for their kind, and
 * throw before they change or count anything. Signing in copies an Account into account and emits
 * userChanged(), which signing out, reloading and deleting a signed-in user also emit. The
 * document calls have one more stop, at backupGate, between the turn and the failure check.
 */
#include "support/fake_cloud_backend.h"

#include "support/gate.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>

#include <chrono>

namespace testing_support {

namespace {

// A zero timeout fires only once control is back in the event loop, so a caller needs a running
// loop. Values a test sets right after making a call, before the loop turns, are the ones that
// call sees.
QCoro::Task<void> oneTurn() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(0));
    co_await timer;
}

} // namespace

void FakeCloudBackend::signIn(Account signedIn) {
    account = std::move(signedIn);
    // Starts level with the account, so a reload changes nothing until a test sets
    // verifiedOnServer after signing in.
    verifiedOnServer = account->verified;
    Q_EMIT userChanged();
}

void FakeCloudBackend::signOutNow() {
    account.reset();
    Q_EMIT userChanged();
}

std::optional<CloudUser> FakeCloudBackend::currentUser() const {
    if (!account) {
        return std::nullopt;
    }
    return CloudUser{account->uid, account->email, account->verified, account->providerIds};
}

QCoro::Task<void> FakeCloudBackend::reloadUser() {
    co_await oneTurn();
    if (!authFailure.isEmpty()) {
        throw CloudAuthError(authFailure);
    }
    // Counted even when nobody is signed in; a reload that throws is not counted.
    ++reloads;
    if (account) {
        account->verified = verifiedOnServer;
        Q_EMIT userChanged();
    }
}

QCoro::Task<void> FakeCloudBackend::signInWithPassword(QString email, QString password) {
    co_await oneTurn();
    if (!authFailure.isEmpty()) {
        throw CloudAuthError(authFailure);
    }
    // An account registered without an email never matches, because an empty optional differs from
    // every string. No registered account gives the same code as a wrong password.
    if (!registered || registered->email != email || registered->password != password) {
        throw CloudAuthError(QStringLiteral("invalid-credential"));
    }
    signIn(*registered);
}

QCoro::Task<void> FakeCloudBackend::createUser(QString email, QString password) {
    co_await oneTurn();
    if (!authFailure.isEmpty()) {
        throw CloudAuthError(authFailure);
    }
    // The taken address is checked before the password length, so a call wrong in both ways
    // reports email-already-in-use. Only one account is remembered: another address replaces it.
    if (registered && registered->email == email) {
        throw CloudAuthError(QStringLiteral("email-already-in-use"));
    }
    // Five characters are refused, six pass.
    if (password.size() < 6) {
        throw CloudAuthError(QStringLiteral("weak-password"));
    }
    registered = Account{QStringLiteral("new-user"), email, password};
    signIn(*registered);
}

QCoro::Task<void> FakeCloudBackend::sendPasswordReset(QString email) {
    co_await oneTurn();
    if (!authFailure.isEmpty()) {
        throw CloudAuthError(authFailure);
    }
    resetsSent.append(email);
}

QCoro::Task<void> FakeCloudBackend::sendVerification() {
    co_await oneTurn();
    if (!authFailure.isEmpty()) {
        throw CloudAuthError(authFailure);
    }
    // When both codes are set, authFailure wins because it is checked first.
    if (!verificationFailure.isEmpty()) {
        throw CloudAuthError(verificationFailure);
    }
    ++verificationsSent;
}

QCoro::Task<void> FakeCloudBackend::reauthenticate(QString email, QString password) {
    co_await oneTurn();
    if (!authFailure.isEmpty()) {
        throw CloudAuthError(authFailure);
    }
    // Compares with the signed-in account, not with registered; with nobody signed in the code is
    // also wrong-password.
    if (!account || account->email != email || account->password != password) {
        throw CloudAuthError(QStringLiteral("wrong-password"));
    }
}

QCoro::Task<bool> FakeCloudBackend::reauthenticateWithGoogle() {
    co_await oneTurn();
    if (!authFailure.isEmpty()) {
        throw CloudAuthError(authFailure);
    }
    // A cancelled chooser is a false result, not an exception.
    co_return !googleCancels;
}

QCoro::Task<void> FakeCloudBackend::updatePassword(QString password) {
    co_await oneTurn();
    if (!authFailure.isEmpty()) {
        throw CloudAuthError(authFailure);
    }
    if (password.size() < 6) {
        throw CloudAuthError(QStringLiteral("weak-password"));
    }
    if (account) {
        account->password = password;
    }
}

QCoro::Task<void> FakeCloudBackend::deleteUser() {
    co_await oneTurn();
    if (!authFailure.isEmpty()) {
        throw CloudAuthError(authFailure);
    }
    if (account) {
        // The uid must be noted before reset() destroys the account that holds it.
        deletedUsers.append(account->uid);
        account.reset();
        Q_EMIT userChanged();
    }
}

QCoro::Task<void> FakeCloudBackend::signOut() {
    co_await oneTurn();
    if (!authFailure.isEmpty()) {
        throw CloudAuthError(authFailure);
    }
    signOutNow();
}

QCoro::Task<std::optional<CloudBackupFields>> FakeCloudBackend::readBackup(QString uid) {
    co_await oneTurn();
    // The gate comes before the failure check, so a storeFailure set while the call is held still
    // decides how it ends.
    if (backupGate) {
        co_await backupGate->wait();
    }
    if (!storeFailure.isEmpty()) {
        throw CloudStoreError(storeFailure);
    }
    if (!documents.contains(uid)) {
        co_return std::nullopt;
    }
    co_return documents.value(uid);
}

QCoro::Task<void> FakeCloudBackend::writeBackup(QString uid, QString json) {
    co_await oneTurn();
    if (backupGate) {
        co_await backupGate->wait();
    }
    if (!storeFailure.isEmpty()) {
        throw CloudStoreError(storeFailure);
    }
    // Counts successful writes only: held or failed ones do not show here.
    ++writes;
    // Member by member: GCC 12 miscompiles braced aggregates inside coroutines.
    CloudBackupFields fields;
    fields.json = json;
    fields.updatedAt = serverTime;
    documents.insert(uid, fields);
}

QCoro::Task<void> FakeCloudBackend::deleteBackup(QString uid) {
    co_await oneTurn();
    if (backupGate) {
        co_await backupGate->wait();
    }
    if (!storeFailure.isEmpty()) {
        throw CloudStoreError(storeFailure);
    }
    // Noted even when the user has no document, as removing a missing key does nothing.
    deletedDocuments.append(uid);
    documents.remove(uid);
}

} // namespace testing_support
