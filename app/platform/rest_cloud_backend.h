#pragma once

// The cloud back end over its REST interfaces, with HttpExchange and no SDK: accounts through
// Identity Toolkit v1 and its token service, the user's backup document through the document
// store's v1 REST interface. The refresh token lives only in the credential store (never in the
// preferences), so the user stays signed in across restarts; the short-lived ID token is kept in
// memory, refreshed before it runs out, sent as the Bearer token of every document call and never
// logged. UI thread.

#include "app/platform/cloud_backend.h"
#include "app/platform/cloud_config.h"

#include "app/async/shared_result.h"

#include <QDateTime>
#include <QJsonObject>

#include <chrono>
#include <optional>

class CredentialStore;
struct HttpExchangeResult;

class RestCloudBackend : public CloudBackend {
    Q_OBJECT

public:
    // The credential store's key of the refresh token.
    static constexpr const char* kRefreshTokenKey = "refresh-token";

    RestCloudBackend(CloudConfig config, CredentialStore& credentials);

    // Reads cloud.json from the config folder and installs the back end as the instance; the
    // stored session is restored in the background (userChanged() tells when it is back). Throws
    // CloudUnavailable without the file, CloudConfigError when it cannot be used.
    static QCoro::Task<void> startDefault();

    // Signs the stored refresh token's user back in. Nothing stored, or a token the service
    // refuses (it is then forgotten), leaves nobody signed in; an unreachable service leaves the
    // stored token for the next start. Never throws.
    QCoro::Task<void> restoreSession();
    // restoreSession() has not finished yet.
    bool isRestoring() const { return m_restoring; }

    QCoro::Task<void> signInWithPassword(QString email, QString password) override;
    QCoro::Task<void> createUser(QString email, QString password) override;
    QCoro::Task<void> sendPasswordReset(QString email) override;

    std::optional<CloudUser> currentUser() const override;
    QCoro::Task<void> reloadUser() override;
    QCoro::Task<void> sendVerification() override;
    QCoro::Task<void> reauthenticate(QString email, QString password) override;
    // Google sign-in has no road in this build: fails with "operation-not-allowed".
    QCoro::Task<bool> reauthenticateWithGoogle() override;
    QCoro::Task<void> updatePassword(QString password) override;
    QCoro::Task<void> deleteUser() override;
    QCoro::Task<void> signOut() override;

    QCoro::Task<std::optional<CloudBackupFields>> readBackup(QString uid) override;
    QCoro::Task<void> writeBackup(QString uid, QString json) override;
    QCoro::Task<void> deleteBackup(QString uid) override;

    // How long before its expiry the ID token is renewed.
    static constexpr std::chrono::minutes kRefreshMargin{5};
    // Makes the ID token count as expired, so the next call renews it (tests).
    void expireIdTokenForTesting() {
        m_idTokenExpiry = QDateTime::currentDateTimeUtc().addSecs(-1);
    }
    // Renewals of the ID token so far (tests).
    int refreshesForTesting() const { return m_refreshes; }
    // Document calls still waiting for the store (tests end only once there are none).
    int storeCallsForTesting() const { return m_storeCalls; }

private:
    // One Identity Toolkit or token-service call; a refusal or a transport failure throws
    // CloudAuthError with the client code of the service's message.
    QCoro::Task<QJsonObject> callAuth(QUrl url, QByteArray body, QByteArray contentType);
    QCoro::Task<QJsonObject> callIdentity(QString method, QJsonObject body);
    // Takes the tokens of a sign-in answer (idToken, refreshToken, expiresIn) and stores the
    // refresh token.
    QCoro::Task<void> takeTokens(QString idToken, QString refreshToken, QString expiresIn);
    // The ID token, renewed first when it is about to run out. Throws CloudAuthError.
    QCoro::Task<QString> freshIdToken();
    // Calls that find the token old together wait for one renewal.
    QCoro::Task<void> renewTokens();
    QCoro::Task<void> renewOnce();
    // Reads the user record of the current ID token.
    QCoro::Task<void> lookup();
    // Forgets the session here and in the credential store; throws CloudAuthError when the
    // store keeps the token.
    QCoro::Task<void> forgetSession();
    // Forgets a session the service refused (the stored token too, failures only logged).
    QCoro::Task<void> dropSession();

    // One document-store call with the Bearer token; failures throw CloudStoreError.
    QCoro::Task<HttpExchangeResult> callStore(QByteArray method, QUrl url,
                                              std::optional<QByteArray> body);
    QString backupPath(const QString& uid) const;

    CloudConfig m_config;
    CredentialStore& m_credentials;
    QString m_idToken;
    QString m_refreshToken;
    QDateTime m_idTokenExpiry;
    std::optional<CloudUser> m_user;
    int m_refreshes = 0;
    int m_storeCalls = 0;
    bool m_restoring = false;
    async::SharedResult<void> m_renewal;
};
