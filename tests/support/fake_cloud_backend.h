#pragma once

// An in-memory cloud back end for tests: one account that may be signed in, the backup
// documents by user id, and failures on demand (an authentication code, a document-store code,
// a cancelled Google chooser). Each call answers after one turn of the event loop, as a real
// client does; `backupGate`, when set, holds every document call until it opens (a store that
// does not answer; open it before the test ends). Test thread only.

#include "app/platform/cloud_backend.h"

#include <QMap>
#include <QPointer>

namespace testing_support {

class Gate;

class FakeCloudBackend : public CloudBackend {
    Q_OBJECT

public:
    struct Account {
        QString uid;
        std::optional<QString> email;
        QString password;
        bool verified = false;
        QStringList providerIds{QStringLiteral("password")};
    };

    // Signs the account in (or another one in its place) and tells of the change.
    void signIn(Account account);
    void signOutNow();

    QCoro::Task<void> signInWithPassword(QString email, QString password) override;
    QCoro::Task<void> createUser(QString email, QString password) override;
    QCoro::Task<void> sendPasswordReset(QString email) override;
    std::optional<CloudUser> currentUser() const override;
    QCoro::Task<void> reloadUser() override;
    QCoro::Task<void> sendVerification() override;
    QCoro::Task<void> reauthenticate(QString email, QString password) override;
    QCoro::Task<bool> reauthenticateWithGoogle() override;
    QCoro::Task<void> updatePassword(QString password) override;
    QCoro::Task<void> deleteUser() override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<std::optional<CloudBackupFields>> readBackup(QString uid) override;
    QCoro::Task<void> writeBackup(QString uid, QString json) override;
    QCoro::Task<void> deleteBackup(QString uid) override;

    std::optional<Account> account;
    // The account the service knows, signed in or not: signInWithPassword() checks against it,
    // createUser() makes it (with the uid "new-user").
    std::optional<Account> registered;
    // Whether the address is verified on the "server": reloadUser() copies it in.
    bool verifiedOnServer = false;
    QMap<QString, CloudBackupFields> documents;
    // When not empty, every authentication call fails with this code.
    QString authFailure;
    // When not empty, every document call fails with this code.
    QString storeFailure;
    bool googleCancels = false;
    // When not empty, sending the verification mail fails with this code.
    QString verificationFailure;
    QPointer<Gate> backupGate;
    // The server's time given to each write.
    QDateTime serverTime = QDateTime(QDate(2026, 5, 12), QTime(14, 5));

    int reloads = 0;
    int verificationsSent = 0;
    QStringList resetsSent;
    int writes = 0;
    QStringList deletedUsers;
    QStringList deletedDocuments;
};

} // namespace testing_support
