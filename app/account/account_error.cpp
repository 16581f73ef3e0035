/*
 * Gives an AccountError its texts. The identifier is put together from fixed literals and also
 * becomes the exception's what(), while the messages for the user are looked up in the current
 * AppStrings at each call, so nothing is cached here. Both switches list the enumerators without a
 * default label, which lets a compiler warn when one is added but not handled.
 */
#include "app/account/account_error.h"

#include "app/l10n/app_strings.h"

// The base is built before the reason member, so its text comes from the parameter; network gives
// a what() of "AccountError.network".
AccountException::AccountException(AccountError why)
    : std::runtime_error(accountErrorName(why).toStdString()), reason(why) {}

QString accountErrorName(AccountError reason) {
    const char* name = "unknown";
    switch (reason) {
    case AccountError::invalidEmail:
        name = "invalidEmail";
        break;
    case AccountError::wrongCredentials:
        name = "wrongCredentials";
        break;
    case AccountError::emailInUse:
        name = "emailInUse";
        break;
    case AccountError::weakPassword:
        name = "weakPassword";
        break;
    case AccountError::network:
        name = "network";
        break;
    case AccountError::tooManyRequests:
        name = "tooManyRequests";
        break;
    case AccountError::unavailable:
        name = "unavailable";
        break;
    case AccountError::unknown:
        break;
    }
    return QStringLiteral("AccountError.") + QLatin1String(name);
}

QString accountErrorMessage(AccountError reason) {
    const AppStrings& texts = AppStrings::current();
    switch (reason) {
    case AccountError::invalidEmail:
        return texts.accountInvalidEmail();
    case AccountError::wrongCredentials:
        return texts.accountWrongCredentials();
    case AccountError::emailInUse:
        return texts.accountEmailInUse();
    case AccountError::weakPassword:
        return texts.accountWeakPassword();
    case AccountError::network:
        return texts.accountNetwork();
    case AccountError::tooManyRequests:
        return texts.accountTooManyRequests();
    case AccountError::unavailable:
        return texts.accountsUnavailable();
    case AccountError::unknown:
        break;
    }
    // Reached by unknown, and by a value that matches no enumerator.
    return texts.accountUnknownError();
}

QString passwordErrorMessage(AccountError reason) {
    return reason == AccountError::wrongCredentials ? AppStrings::current().wrongPassword()
                                                    : accountErrorMessage(reason);
}
