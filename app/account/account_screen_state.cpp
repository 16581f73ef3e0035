/*
 * Runs the log-in, sign-up and password-reset requests of a page as coroutines and reports their
 * progress through one changed() signal. submit() and resetPassword() start a request only while
 * none is running; the coroutine marks the state busy, awaits AccountService, then clears the mark
 * and publishes an error line or the success. The object may be destroyed during that wait, so its
 * members are touched afterwards only if the alive token still holds.
 */
#include "app/account/account_screen_state.h"

#include "app/account/account_error.h"
#include "app/account/account_service.h"
#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/look/snackbars.h"
#include "app/network/text_trim.h"

AccountScreenState::AccountScreenState(QObject* parent) : QObject(parent) {}

void AccountScreenState::setSignUp(bool signUp) {
    if (signUp != m_signUp) {
        m_signUp = signUp;
        Q_EMIT changed();
    }
}

void AccountScreenState::setError(const QString& error) {
    m_error = error;
    Q_EMIT changed();
}

void AccountScreenState::togglePassword() {
    m_showPassword = !m_showPassword;
    Q_EMIT changed();
}

void AccountScreenState::switchMode() {
    if (m_busy) {
        return;
    }
    m_signUp = !m_signUp;
    // A password is never shown in clear unless the user asked for it in this mode.
    m_showPassword = false;
    m_error.clear();
    Q_EMIT changed();
}

void AccountScreenState::submit(const QString& email, const QString& password) {
    // A QCoro task runs at once up to its first suspension, so with both fields filled m_busy is
    // set before a second press can arrive, and that press is ignored.
    if (!m_busy) {
        async::detach(submitting(email, password), QStringLiteral("Account log-in"));
    }
}

void AccountScreenState::resetPassword(const QString& email) {
    if (!m_busy) {
        async::detach(resetting(email), QStringLiteral("Account password reset"));
    }
}

QCoro::Task<void> AccountScreenState::submitting(QString email, QString password) {
    // Taken before the first suspension, while the object surely exists; fetching it after the
    // wait could read a destroyed member.
    const async::AliveToken alive = m_alive.token();
    const AppStrings& texts = AppStrings::of(this);
    const QString address = trimText(email);
    if (address.isEmpty() || password.isEmpty()) {
        setError(texts.enterEmailAndPassword());
        co_return;
    }
    // Set before setError(), so that its one changed() announces both the busy state and the
    // emptied error line.
    m_busy = true;
    setError(QString());
    try {
        auto signingIn = m_signUp ? AccountService::signUp(address, password)
                                  : AccountService::logIn(address, password);
        co_await signingIn;
    } catch (const AccountException& failure) {
        if (alive.alive()) {
            m_busy = false;
            setError(accountErrorMessage(failure.reason));
        }
        co_return;
    }
    if (alive.alive()) {
        m_busy = false;
        Q_EMIT changed();
        // Emitted last, since a receiver may close the page; no member is used after it.
        Q_EMIT done();
    }
}

QCoro::Task<void> AccountScreenState::resetting(QString email) {
    const async::AliveToken alive = m_alive.token();
    const AppStrings& texts = AppStrings::of(this);
    const QString address = trimText(email);
    if (address.isEmpty()) {
        setError(texts.enterEmailFirst());
        co_return;
    }
    m_busy = true;
    setError(QString());
    try {
        auto sending = AccountService::sendPasswordReset(address);
        co_await sending;
    } catch (const AccountException& failure) {
        if (alive.alive()) {
            m_busy = false;
            setError(accountErrorMessage(failure.reason));
        }
        co_return;
    }
    if (alive.alive()) {
        m_busy = false;
        Q_EMIT changed();
        Snackbars::instance().show(texts.accountResetSent(address));
    }
}
