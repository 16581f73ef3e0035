#pragma once

// The user's side of the hidden-folder PIN, shared by the settings screen and the Me tab: asking
// for the PIN (the PIN dialog), checking it against HiddenFoldersStore with its lock-out, setting,
// changing and removing it, and opening the hidden-folders page behind it. The PIN is a privacy
// curtain for the library, not encryption: the texts claim no more.
//
// Each routine takes the calling screen's context and stops without a further message or dialog
// once that object is gone (a result that arrives after the screen closed is dropped). Messages
// go to the window's one message area. A forgotten PIN can be stood in for by the password of the
// recovery account: the last account with a password that was signed in when the PIN was set or
// last entered right. While that account is signed in the PIN dialog offers "Forgot PIN?";
// otherwise (nobody signed in, another account, no password) it has only "Cancel" and "OK".
// Static; UI thread.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class PinActions {
public:
    // Shows the PIN dialog: the entered text without surrounding blanks, or none when it was
    // cancelled, closed or left empty.
    static QCoro::Task<std::optional<QString>> askPin(QString title);
    // True when the user proved to know the PIN. While locked out: the lock-out message and no
    // dialog. A wrong PIN: "Wrong PIN".
    static QCoro::Task<bool> checkPin(QPointer<QObject> context, QString title);
    // Sets a new PIN, or changes it (after the current one) when one is set; asks twice. True when
    // a PIN was stored.
    static QCoro::Task<bool> setPin(QPointer<QObject> context);
    // Removes the PIN after the current one; the folders stay hidden. True when it was removed.
    static QCoro::Task<bool> removePin(QPointer<QObject> context);
    // Asks for the PIN and opens the hidden-folders page; completes when the page has closed.
    static QCoro::Task<void> openHiddenFolders(QPointer<QObject> context);

    // The signed-in account's id when it has a password and is the PIN's recovery account.
    static std::optional<QString> pinRecoveryAccount();
    // Makes the signed-in account the recovery account when it has a password.
    static QCoro::Task<void> rememberPinRecoveryAccount();

    // 4 to 8 ASCII digits and nothing else.
    static bool isValidPin(const QString& pin);

private:
    // "Forgot PIN?": the recovery account's password confirmed at the back end stands in for
    // the PIN; a wrong one says "Wrong password".
    static QCoro::Task<bool> passwordInsteadOfPin();

public:
    // Replaces the dialog (tests of the routines without a window); empty restores it.
    using Asker = std::function<QCoro::Task<std::optional<QString>>(QString title)>;
    static void setAskerForTesting(Asker asker);
};
