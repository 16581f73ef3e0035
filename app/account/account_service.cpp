/*
 * Keeps the gate to the cloud back end and turns its authentication failures into
 * AccountException. init() settles whether the back end is available; until it succeeds, backend()
 * gives null, so the user queries answer none or false and the actions fail. Each action passes a
 * lambda to run(), which checks that gate, awaits the lambda and maps the error codes. The larger
 * actions are chains of such steps, where a failing step keeps the later ones from running.
 */
#include "app/account/account_service.h"

#include "app/account/cloud_backup_service.h"
#include "app/platform/cloud_backend.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcAccount, "vexalune.account")

AccountService::Initializer& initializer() {
    // A function-local static is built on first use, so a setter called early does not depend on
    // the initialisation order of globals.
    static AccountService::Initializer value;
    return value;
}

CloudBackend* backend() {
    // The flag is tested first, so the back end's instance is not even asked for before init() has
    // succeeded or after it has failed.
    return AccountService::available ? CloudBackend::instance() : nullptr;
}

std::optional<CloudUser> user() {
    CloudBackend* client = backend();
    return client ? client->currentUser() : std::nullopt;
}

AccountError fromCode(const QString& code) {
    if (code == u"invalid-email") {
        return AccountError::invalidEmail;
    }
    // An unknown address and a wrong password end in the same reason, so the message does not
    // reveal which of the two was at fault.
    if (code == u"invalid-credential" || code == u"wrong-password" || code == u"user-not-found" ||
        code == u"user-disabled") {
        return AccountError::wrongCredentials;
    }
    if (code == u"email-already-in-use") {
        return AccountError::emailInUse;
    }
    if (code == u"weak-password") {
        return AccountError::weakPassword;
    }
    if (code == u"network-request-failed") {
        return AccountError::network;
    }
    if (code == u"too-many-requests") {
        return AccountError::tooManyRequests;
    }
    if (code == u"operation-not-allowed") {
        return AccountError::unavailable;
    }
    // A code without a mapping still becomes an AccountException, so callers that catch only that
    // type handle it too.
    return AccountError::unknown;
}

// Runs one action on the back end, its authentication failures mapped; other failures pass.
template <class T> QCoro::Task<T> run(std::function<QCoro::Task<T>(CloudBackend&)> action) {
    CloudBackend* client = backend();
    if (!client) {
        // As run() is a coroutine, this is stored in the task and reaches the caller at its
        // co_await, not at the call.
        throw AccountException(AccountError::unavailable);
    }
    try {
        // The action is a by-value parameter and so lives in this coroutine's frame. The inner
        // coroutine reads its captures through that closure after suspending, so the closure must
        // outlive it; passing the action by reference would leave the captures dangling.
        auto running = action(*client);
        co_return co_await running;
    } catch (const CloudAuthError& error) {
        throw AccountException(fromCode(error.code));
    }
}

} // namespace

std::optional<QString> AccountService::uid() {
    const std::optional<CloudUser> signedIn = user();
    return signedIn ? std::optional<QString>(signedIn->uid) : std::nullopt;
}

std::optional<QString> AccountService::email() {
    const std::optional<CloudUser> signedIn = user();
    // None has two meanings here: nobody is signed in, or the signed-in user has no e-mail.
    return signedIn ? signedIn->email : std::nullopt;
}

bool AccountService::emailVerified() {
    const std::optional<CloudUser> signedIn = user();
    return signedIn && signedIn->emailVerified;
}

bool AccountService::hasPassword() {
    const std::optional<CloudUser> signedIn = user();
    return signedIn && signedIn->providerIds.contains(QStringLiteral("password"));
}

CloudBackend* AccountService::changes() {
    return backend();
}

void AccountService::setInitializerForTesting(Initializer value) {
    initializer() = std::move(value);
}

QCoro::Task<void> AccountService::init() {
    try {
        // An empty function tests false and selects the real initialisation.
        if (const auto& custom = initializer()) {
            co_await custom();
        } else {
            co_await CloudBackend::initializeApp();
        }
        available = true;
    } catch (const std::exception& e) {
        available = false;
        qCInfo(lcAccount) << "Accounts unavailable:" << e.what();
    } catch (...) {
        // Catches what does not derive from std::exception, which carries no text to log, so that
        // nothing escapes to the start-up code.
        available = false;
    }
}

QCoro::Task<void> AccountService::refresh() {
    // The task is a local: GCC 12 destroys a capturing lambda written inside a co_await
    // expression twice.
    auto running = run<void>([](CloudBackend& client) -> QCoro::Task<void> {
        if (client.currentUser()) {
            co_await client.reloadUser();
        }
    });
    co_await running;
}

QCoro::Task<void> AccountService::logIn(QString email, QString password) {
    auto running = run<void>([email, password](CloudBackend& client) -> QCoro::Task<void> {
        co_await client.signInWithPassword(email, password);
    });
    co_await running;
}

QCoro::Task<void> AccountService::signUp(QString email, QString password) {
    auto running = run<void>([email, password](CloudBackend& client) -> QCoro::Task<void> {
        co_await client.createUser(email, password);
    });
    co_await running;
    // By now the account exists, so every failure of the mail is swallowed; passing it on would
    // make a completed sign-up look failed.
    try {
        co_await sendVerification();
    } catch (...) {
        qCInfo(lcAccount) << "The verification mail after signing up was not sent";
    }
}

QCoro::Task<void> AccountService::sendPasswordReset(QString email) {
    auto running = run<void>([email](CloudBackend& client) -> QCoro::Task<void> {
        co_await client.sendPasswordReset(email);
    });
    co_await running;
}

QCoro::Task<void> AccountService::sendVerification() {
    auto running = run<void>([](CloudBackend& client) -> QCoro::Task<void> {
        if (client.currentUser()) {
            co_await client.sendVerification();
        }
    });
    co_await running;
}

QCoro::Task<void> AccountService::confirmPassword(QString password) {
    auto running = run<void>([password](CloudBackend& client) -> QCoro::Task<void> {
        const std::optional<CloudUser> signedIn = client.currentUser();
        if (!signedIn || !signedIn->email) {
            // This is not a CloudAuthError, so it passes through the handler in run() with its
            // reason unchanged.
            throw AccountException(AccountError::unavailable);
        }
        co_await client.reauthenticate(*signedIn->email, password);
    });
    co_await running;
}

QCoro::Task<void> AccountService::changePassword(QString current, QString next) {
    // Throws on a wrong current password, which leaves this coroutine before the update below is
    // even created.
    co_await confirmPassword(std::move(current));
    auto running = run<void>([next](CloudBackend& client) -> QCoro::Task<void> {
        // Looked up again because the user confirmed above may have been signed out during the
        // wait; the action then ends quietly.
        if (client.currentUser()) {
            co_await client.updatePassword(next);
        }
    });
    co_await running;
}

QCoro::Task<bool> AccountService::deleteAccount(std::optional<QString> password) {
    auto running = run<bool>([password](CloudBackend& client) -> QCoro::Task<bool> {
        const std::optional<CloudUser> signedIn = client.currentUser();
        if (!signedIn) {
            co_return false;
        }
        // The password is used only together with an e-mail; a user without one goes through
        // Google even when a password was given.
        if (password && signedIn->email) {
            co_await client.reauthenticate(*signedIn->email, *password);
        } else if (!co_await client.reauthenticateWithGoogle()) {
            co_return false;
        }
        // A backup that cannot be deleted keeps the account, with the backup's reason.
        co_await CloudBackupService::deleteBackup();
        // Reached only after both the re-authentication and the backup deletion have succeeded,
        // since either one leaves the lambda otherwise.
        co_await client.deleteUser();
        co_return true;
    });
    co_return co_await running;
}

QCoro::Task<void> AccountService::signOut() {
    auto running =
        run<void>([](CloudBackend& client) -> QCoro::Task<void> { co_await client.signOut(); });
    co_await running;
}
