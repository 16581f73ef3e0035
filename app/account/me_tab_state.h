#pragma once

// The state of the home screen's "Me" section: the account card, the library's figures, the rows
// shown by condition (Hidden folders while a PIN is set, the version once known, the account and
// cloud rows while someone is signed in) and the rows' actions. The home screen gives the
// figures; the view forwards the two home-screen requests (open the settings, reload the library)
// that this state signals. Without a configured back end (AccountService::available is false)
// the card reads "Not signed in" and "Accounts aren't available yet" and no account or cloud row
// exists; with one, nobody signed in gets "Log in" and "Sign up". The cloud backup's time follows
// the signed-in address: a sign-out clears it, another account loads it again, and a late answer
// for an earlier account is dropped. Made by its view; UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MeTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The library's total size in bytes, as the home screen gives it.
    Q_PROPERTY(double totalBytes READ totalBytes WRITE setTotalBytes NOTIFY changed FINAL)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed FINAL)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed FINAL)
    // Nobody signed in and accounts available: the card offers "Log in" and "Sign up".
    Q_PROPERTY(bool canLogIn READ canLogIn NOTIFY changed FINAL)
    // The avatar's letter; empty for the person icon.
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed FINAL)
    Q_PROPERTY(QString accountTitle READ accountTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString accountSubtitle READ accountSubtitle NOTIFY changed FINAL)
    // Signed in with an address not verified yet: the subtitle in the error colour, "Resend link".
    Q_PROPERTY(bool unverified READ unverified NOTIFY changed FINAL)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY changed FINAL)
    // Under "Back up to account": empty until the backup's status is known.
    Q_PROPERTY(QString backupSubtitle READ backupSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(bool cloudBusy READ cloudBusy NOTIFY changed FINAL)
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY changed FINAL)
    Q_PROPERTY(QString themeLabel READ themeLabel NOTIFY changed FINAL)
    // Empty while unknown: the Version row is hidden then.
    Q_PROPERTY(QString version READ version NOTIFY changed FINAL)

public:
    explicit MeTabState(QObject* parent = nullptr);

    double totalBytes() const { return m_totalBytes; }
    void setTotalBytes(double bytes);
    QString sizeText() const;
    bool signedIn() const;
    bool canLogIn() const;
    QString avatarLetter() const;
    QString accountTitle() const;
    QString accountSubtitle() const;
    bool unverified() const;
    bool hasPassword() const;
    QString backupSubtitle() const;
    bool cloudBusy() const { return m_cloudBusy; }
    bool hasPin() const { return m_hasPin; }
    QString themeLabel() const;
    QString version() const { return m_version; }

    Q_INVOKABLE void openRecycleBin();
    // Asks for the PIN, shows the hidden folders, then asks for a library reload.
    Q_INVOKABLE void openHiddenFolders();
    Q_INVOKABLE void pickTheme();
    // Asks the home screen to open the settings; it calls settingsClosed() when they closed.
    Q_INVOKABLE void openSettings();
    // The settings page has closed: the PIN may have been set or removed there.
    Q_INVOKABLE void settingsClosed();
    Q_INVOKABLE void exportBackup();
    // Picks and restores a backup, then asks for a library reload.
    Q_INVOKABLE void importBackup();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openLicenses();

    // ---- the account ----
    // Opens the account page in sign-up or log-in mode; the user changes bring the outcome.
    Q_INVOKABLE void openAccount(bool signUp);
    Q_INVOKABLE void resendVerification();
    Q_INVOKABLE void backUpToAccount();
    // Restores the account's backup, then asks for a library reload.
    Q_INVOKABLE void restoreFromAccount();
    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void deleteAccount();

    // The steps the state runs by itself, for tests that wait on them.
    QCoro::Task<void> loadCloudBackup();
    QCoro::Task<void> refreshAccount();

Q_SIGNALS:
    void changed();
    void settingsRequested();
    void reloadRequested();

private:
    void loadPin();
    void accountChanged();
    QCoro::Task<void> backUp();
    QCoro::Task<void> restore();
    QCoro::Task<void> askNewPassword();
    QCoro::Task<void> askSignOut();
    QCoro::Task<void> askDelete();
    QCoro::Task<void> resend();

    double m_totalBytes = 0;
    bool m_hasPin = false;
    QString m_version;
    // The address whose backup status was last loaded (none: nobody signed in).
    std::optional<QString> m_backupEmail;
    std::optional<QDateTime> m_lastBackup;
    bool m_backupKnown = false;
    bool m_cloudBusy = false;
    bool m_loadedOnce = false;
    async::AliveGuard m_alive;
};
