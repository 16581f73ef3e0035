#pragma once

// The cloud back end's client: initialising it at start-up, and, once it is up, its signed-in
// user and that user's backup document.
//
// The back end comes up only where a packager or the user supplies its configuration (cloud.json
// in the config folder, see CloudConfig); the build ships none. Without it initialisation fails
// with CloudUnavailable, no client is installed (instance() is null) and the account, cloud
// backup and crash-report features stay unavailable. With it the REST client (RestCloudBackend)
// is installed; tests install a fake with setInstance(). UI thread.

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

struct CloudUnavailable : std::runtime_error {
    CloudUnavailable() : std::runtime_error("the cloud back end has no configuration") {}
};

// A failure of the back end's authentication, with its code ("wrong-password", ...).
struct CloudAuthError : std::runtime_error {
    explicit CloudAuthError(const QString& failure)
        : std::runtime_error("authentication failed: " + failure.toStdString()), code(failure) {}
    QString code;
};

// A failure of the back end's document store, with its code ("unavailable", ...).
struct CloudStoreError : std::runtime_error {
    explicit CloudStoreError(const QString& failure)
        : std::runtime_error("the document store failed: " + failure.toStdString()), code(failure) {
    }
    QString code;
};

// The signed-in user as the application reads it.
struct CloudUser {
    QString uid;
    std::optional<QString> email;
    bool emailVerified = false;
    // The sign-in providers' ids ("password", "google.com").
    QStringList providerIds;
};

// The fields of a user's backup document that the application reads; a field of another kind
// than expected reads as absent.
struct CloudBackupFields {
    std::optional<QString> json;
    // The server's time of the last write, in local time.
    std::optional<QDateTime> updatedAt;
};

class CloudBackend : public QObject {
    Q_OBJECT

public:
    // Brings the back end up from cloud.json. Throws CloudUnavailable without the file, and
    // CloudConfigError when the file cannot be used.
    static QCoro::Task<void> initializeApp();

    // The installed client, or null (this build, until a configuration supplies one).
    static CloudBackend* instance();
    static void setInstance(CloudBackend* client);

    // ---- signing in; failures throw CloudAuthError ----
    virtual QCoro::Task<void> signInWithPassword(QString email, QString password) = 0;
    // Creates an e-mail account, which signs the new user in.
    virtual QCoro::Task<void> createUser(QString email, QString password) = 0;
    virtual QCoro::Task<void> sendPasswordReset(QString email) = 0;

    // ---- the signed-in user; failures throw CloudAuthError ----
    virtual std::optional<CloudUser> currentUser() const = 0;
    virtual QCoro::Task<void> reloadUser() = 0;
    virtual QCoro::Task<void> sendVerification() = 0;
    virtual QCoro::Task<void> reauthenticate(QString email, QString password) = 0;
    // Re-authenticates through the Google account chooser; false when the user cancelled it.
    virtual QCoro::Task<bool> reauthenticateWithGoogle() = 0;
    virtual QCoro::Task<void> updatePassword(QString password) = 0;
    virtual QCoro::Task<void> deleteUser() = 0;
    virtual QCoro::Task<void> signOut() = 0;

    // ---- the document users/<uid>/data/backup; failures throw CloudStoreError ----
    // The fields read from the server (never a cache); none when there is no document.
    virtual QCoro::Task<std::optional<CloudBackupFields>> readBackup(QString uid) = 0;
    // Replaces the whole document: "json" and the server's time as "updatedAt".
    virtual QCoro::Task<void> writeBackup(QString uid, QString json) = 0;
    virtual QCoro::Task<void> deleteBackup(QString uid) = 0;

Q_SIGNALS:
    // A user signed in or out, or the user's record changed (a reload included).
    void userChanged();
};
