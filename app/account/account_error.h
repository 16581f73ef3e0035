#pragma once

// The one failure type of the account and cloud-backup operations, and the English messages
// that every screen shows for it. Callers catch AccountException by type and let every other
// failure pass on.

#include <QString>

#include <stdexcept>

// In this order: the order is part of the catalogue's contract.
enum class AccountError {
    invalidEmail,
    wrongCredentials,
    emailInUse,
    weakPassword,
    network,
    tooManyRequests,
    unavailable,
    unknown,
};

struct AccountException : std::runtime_error {
    explicit AccountException(AccountError why);
    AccountError reason;
};

// "AccountError." and the member's name.
QString accountErrorName(AccountError reason);
// The message shown for the reason ("Wrong email or password", ...).
QString accountErrorMessage(AccountError reason);
// As accountErrorMessage, but "Wrong password" for wrongCredentials (a password re-entered).
QString passwordErrorMessage(AccountError reason);
