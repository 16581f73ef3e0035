#pragma once

// The account service: initialising the cloud back end at start-up and remembering whether that
// worked, who is signed in, and the account actions of the Me section. Every action fails with
// AccountException: `unavailable` at once while the back end is not up (this build), else the
// back end's authentication codes mapped to an AccountError. Static; UI thread.

#include "app/account/account_error.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <optional>

class CloudBackend;

class AccountService {
public:
    // False until init() has succeeded; read by crash reporting at every record.
    static inline bool available = false;

    // ---- the signed-in user: none or false while unavailable or nobody is signed in ----
    static std::optional<QString> uid();
    static std::optional<QString> email();
    static bool emailVerified();
    // Some sign-in provider of the user is "password".
    static bool hasPassword();
    // What tells of user changes (its userChanged() signal), or null while unavailable.
    static CloudBackend* changes();

    // Initialises the cloud back end; never fails. Sets `available` to the outcome.
    static QCoro::Task<void> init();

    // ---- actions ----
    // E-mail and password go as given: the screens trim the address, never a password.
    static QCoro::Task<void> logIn(QString email, QString password);
    // Creates the account (which signs it in), then sends the verification mail; a mail that
    // cannot be sent does not fail the sign-up.
    static QCoro::Task<void> signUp(QString email, QString password);
    static QCoro::Task<void> sendPasswordReset(QString email);
    // Reloads the signed-in user (nothing when nobody is signed in).
    static QCoro::Task<void> refresh();
    static QCoro::Task<void> sendVerification();
    // Re-authenticates the signed-in user with its e-mail and the password.
    static QCoro::Task<void> confirmPassword(QString password);
    // confirmPassword with the current one, then the new password is set: a wrong current one
    // stops it with wrongCredentials before anything changes.
    static QCoro::Task<void> changePassword(QString current, QString next);
    // Re-authenticates (with the password, else through the Google chooser), deletes the cloud
    // backup, then the account. False when nobody is signed in or the chooser was cancelled; a
    // failing backup deletion keeps the account.
    static QCoro::Task<bool> deleteAccount(std::optional<QString> password);
    static QCoro::Task<void> signOut();

    // Replaces the back end's initialisation (tests); an empty function restores the real one.
    using Initializer = std::function<QCoro::Task<void>()>;
    static void setInitializerForTesting(Initializer initializer);
};
