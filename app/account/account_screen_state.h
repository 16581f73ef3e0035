#pragma once

// The state of the account page, where a user logs in or signs up with e-mail and password, or
// asks for a password-reset mail. It holds the mode (sign-up or log-in), whether the password
// shows in clear (masked at first in both modes and after every mode switch, until the eye asks),
// the running request and the error line. A successful log-in or sign-up asks the page to close;
// the Me section learns of the account from the back end's user changes. The address is trimmed,
// the password goes exactly as typed; the 6-character rule is the back end's. Google sign-in has
// no road in this build, so the page offers none. Made by its view; UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AccountScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Sign-up mode; the page sets the mode it opened in.
    Q_PROPERTY(bool signUp READ signUp WRITE setSignUp NOTIFY changed FINAL)
    Q_PROPERTY(bool showPassword READ showPassword NOTIFY changed FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY changed FINAL)
    // The message under the fields; empty when there is none.
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)

public:
    explicit AccountScreenState(QObject* parent = nullptr);

    bool signUp() const { return m_signUp; }
    void setSignUp(bool signUp);
    bool showPassword() const { return m_showPassword; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    Q_INVOKABLE void togglePassword();
    // The other mode; the fields keep their text, the error goes, the password is masked.
    Q_INVOKABLE void switchMode();
    Q_INVOKABLE void submit(const QString& email, const QString& password);
    Q_INVOKABLE void resetPassword(const QString& email);

    // The two requests, for tests that wait on them.
    QCoro::Task<void> submitting(QString email, QString password);
    QCoro::Task<void> resetting(QString email);

Q_SIGNALS:
    void changed();
    // Signed in or signed up: the page closes.
    void done();

private:
    void setError(const QString& error);

    bool m_signUp = false;
    bool m_showPassword = false;
    bool m_busy = false;
    QString m_error;
    async::AliveGuard m_alive;
};
