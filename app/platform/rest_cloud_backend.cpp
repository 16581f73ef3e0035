/*
 * Signs a user in against an account service over HTTP and keeps that user's one backup document
 * in a document store. Both sign-in paths run the same way: callIdentity() sends the request,
 * takeTokens() keeps the ID and refresh tokens, and lookup() fills m_user with the record.
 * Document calls pass through callStore(), which first gets a usable token from freshIdToken(),
 * renewing it if need be. The members can change while a coroutine waits for the network or the
 * keychain, so the session code compares or copies them around its awaits. Account failures
 * surface as CloudAuthError, store failures as CloudStoreError.
 */
#include "app/platform/rest_cloud_backend.h"

#include "app/platform/credential_store.h"
#include "app/platform/http_exchange.h"
#include "app/platform/keychain_credential_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QUrlQuery>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcCloud, "vexalune.cloud")

// The service's messages ("WEAK_PASSWORD : Password should be at least 6 characters") by the
// client codes the account service knows.
QString codeOf(const QString& message) {
    // Only the first word is the name: "WEAK_PASSWORD : Password should be..." is cut to
    // "WEAK_PASSWORD" and gives "weak-password".
    const QString name = message.section(u' ', 0, 0).trimmed();
    static const QHash<QString, QString> codes{
        {u"EMAIL_EXISTS"_s, u"email-already-in-use"_s},
        {u"INVALID_PASSWORD"_s, u"invalid-credential"_s},
        {u"INVALID_LOGIN_CREDENTIALS"_s, u"invalid-credential"_s},
        {u"EMAIL_NOT_FOUND"_s, u"user-not-found"_s},
        {u"USER_NOT_FOUND"_s, u"user-not-found"_s},
        {u"USER_DISABLED"_s, u"user-disabled"_s},
        {u"WEAK_PASSWORD"_s, u"weak-password"_s},
        {u"INVALID_EMAIL"_s, u"invalid-email"_s},
        {u"TOO_MANY_ATTEMPTS_TRY_LATER"_s, u"too-many-requests"_s},
        {u"OPERATION_NOT_ALLOWED"_s, u"operation-not-allowed"_s},
        {u"TOKEN_EXPIRED"_s, u"user-token-expired"_s},
        {u"INVALID_REFRESH_TOKEN"_s, u"invalid-user-token"_s},
        {u"INVALID_ID_TOKEN"_s, u"invalid-user-token"_s},
        {u"CREDENTIAL_TOO_OLD_LOGIN_AGAIN"_s, u"requires-recent-login"_s},
    };
    // A name missing from the table is still passed on in the same style, so "MISSING_EMAIL"
    // becomes "missing-email".
    const QString known = codes.value(name);
    return known.isEmpty() ? name.toLower().replace(u'_', u'-') : known;
}

// The codes after which the session is gone for good.
bool endsSession(const QString& code) {
    // Other codes, such as "network-request-failed", say nothing final about the token, so the
    // callers keep it in the credential store.
    return code == u"user-token-expired" || code == u"invalid-user-token" ||
           code == u"user-not-found" || code == u"user-disabled";
}

// The store's status names as client codes ("DEADLINE_EXCEEDED" -> "deadline-exceeded").
QString storeCode(const HttpExchangeResult& result) {
    // A body that is not JSON reads as an empty object here, so the status stays empty and the
    // HTTP number decides below.
    const QJsonObject error =
        QJsonDocument::fromJson(result.body).object().value(u"error"_s).toObject();
    const QString status = error.value(u"status"_s).toString();
    if (!status.isEmpty()) {
        return status.toLower().replace(u'_', u'-');
    }
    // Reached only when the body names no status: a bare 503 becomes "unavailable", a bare 500
    // falls through to "unknown".
    switch (result.status) {
    case 429:
        return u"resource-exhausted"_s;
    case 503:
        return u"unavailable"_s;
    case 504:
        return u"deadline-exceeded"_s;
    case 401:
        return u"unauthenticated"_s;
    case 403:
        return u"permission-denied"_s;
    default:
        return u"unknown"_s;
    }
}

// Looks at the transport alone: a finished exchange with a 404 counts as answered, and judging the
// HTTP status is left to the caller.
bool answered(const HttpExchangeResult& result) {
    return result.outcome == HttpExchangeResult::Outcome::Complete;
}

// The store's timestamps carry up to nine fraction digits; Qt reads three.
std::optional<QDateTime> timestampFrom(const QString& text) {
    // Keeps the first one to three digits and drops the rest: "05.123456789Z" becomes "05.123Z",
    // while "05.5Z" and a time without a fraction stay as they are.
    static const QRegularExpression fraction(u"\\.(\\d{1,3})\\d*"_s);
    QString trimmed = text;
    trimmed.replace(fraction, u".\\1"_s);
    const QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    return time.isValid() ? std::optional<QDateTime>(time.toLocalTime()) : std::nullopt;
}

// A user id as a document id: the service's ids are letters and digits; anything else would
// change the path.
bool isPlainId(const QString& uid) {
    // An empty id would give the path "users//data/backup".
    if (uid.isEmpty()) {
        return false;
    }
    for (const QChar c : uid) {
        // The bound of 128 is needed because isLetterOrNumber() also accepts letters and digits of
        // other scripts. A slash fails the test, so "a/b" cannot add a path segment.
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_'))) {
            return false;
        }
    }
    return true;
}

constexpr std::chrono::seconds kAuthLimit{30};
// Above the backup's own 20 s limit, so that limit is the one a user meets.
constexpr std::chrono::seconds kStoreLimit{60};
// 4 MiB (4194304 bytes), given as the body limit to account and store calls alike.
constexpr qint64 kMaxAnswer = 4 * 1024 * 1024;

// The order of the members matters, as they are destroyed from the last to the first: the
// restoring task goes before the back end it runs on, and the back end before the credential store
// it holds by reference.
struct DefaultClient {
    std::unique_ptr<KeychainCredentialStore> credentials;
    std::unique_ptr<RestCloudBackend> backend;
    std::optional<QCoro::Task<void>> restoring;
};

// Built at the first call and kept until the program ends, so the instance installed by
// startDefault() stays valid.
DefaultClient& defaultClient() {
    static DefaultClient client;
    return client;
}

} // namespace

RestCloudBackend::RestCloudBackend(CloudConfig config, CredentialStore& credentials)
    : m_config(std::move(config)), m_credentials(credentials) {}

// Being a coroutine, it hands its exceptions to whoever awaits the task. On a second call the file
// is checked again, but the back end that already exists is kept along with its first
// configuration.
QCoro::Task<void> RestCloudBackend::startDefault() {
    const QString path = CloudConfig::defaultPath();
    if (!QFile::exists(path)) {
        throw CloudUnavailable();
    }
    // Checked at every start-up, so a file that went bad is never used.
    CloudConfig config = CloudConfig::load(path);
    DefaultClient& client = defaultClient();
    if (!client.backend) {
        client.credentials =
            std::make_unique<KeychainCredentialStore>(QStringLiteral("Vexalune account"));
        client.backend = std::make_unique<RestCloudBackend>(std::move(config), *client.credentials);
        // Start-up does not wait for the network: the card shows the user once the session is
        // back.
        client.restoring.emplace(client.backend->restoreSession());
    }
    setInstance(client.backend.get());
    co_return;
}

// Works in two steps: the stored refresh token buys a new ID token, then lookup() turns that into
// a user. The signal at the end is sent whether or not this worked, so a waiting screen learns
// that the attempt is over; the two early returns send none.
QCoro::Task<void> RestCloudBackend::restoreSession() {
    m_restoring = true;
    // The guard clears the flag on each way out, the early returns included.
    const auto done = qScopeGuard([this] { m_restoring = false; });
    const CredentialRead stored =
        co_await m_credentials.read(QString::fromLatin1(kRefreshTokenKey));
    // An empty secret counts as nothing stored. A missing entry is the normal case of a user who
    // never signed in, so only a failed read is logged.
    if (stored.status != CredentialRead::Status::Found || stored.secret.isEmpty()) {
        if (stored.status == CredentialRead::Status::Failed) {
            qCWarning(lcCloud) << "The account's session could not be read from the keychain";
        }
        co_return;
    }
    if (!m_refreshToken.isEmpty()) {
        // The user signed in while the keychain answered: that session stands.
        co_return;
    }
    m_refreshToken = stored.secret;
    // The code is carried out of the handler because C++ allows no co_await inside a catch block,
    // and dropSession() has to be awaited.
    std::optional<QString> refusal;
    try {
        co_await renewTokens();
        co_await lookup();
    } catch (const CloudAuthError& error) {
        refusal = error.code;
    }
    if (refusal) {
        qCInfo(lcCloud) << "The account's session was not restored:" << *refusal;
        // renewOnce() has already dropped a session whose renewal was refused for good; this also
        // covers a refusal that comes from lookup(), such as "user-not-found". With
        // "network-request-failed" only the memory is cleared.
        if (endsSession(*refusal)) {
            co_await dropSession();
        } else {
            // Unreachable: the stored token is kept for the next start.
            m_idToken.clear();
            m_refreshToken.clear();
            m_user.reset();
        }
    }
    // dropSession() signals only if a user was set, which is usually not so during a restore, so
    // the signal is sent here.
    Q_EMIT userChanged();
}

QCoro::Task<QJsonObject> RestCloudBackend::callAuth(QUrl url, QByteArray body,
                                                    QByteArray contentType) {
    HttpExchangeRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = {{"Content-Type", contentType}};
    request.body = std::move(body);
    request.schemes = {u"https"_s, u"http"_s};
    request.direct = !m_config.usesServiceHosts();
    request.wholeLimit = kAuthLimit;
    request.maxBody = kMaxAnswer;
    const HttpExchangeResult result = co_await HttpExchange::run(std::move(request));
    // No HTTP answer at all gets its own code, which callStore() later tells apart from a refusal.
    if (!answered(result) || result.status == 0) {
        throw CloudAuthError(u"network-request-failed"_s);
    }
    const QJsonObject object = QJsonDocument::fromJson(result.body).object();
    // The error text sits under error.message. Without one, as with an HTML error page, the code
    // is "internal-error".
    if (result.status != 200) {
        const QString message = object.value(u"error"_s).toObject().value(u"message"_s).toString();
        throw CloudAuthError(message.isEmpty() ? u"internal-error"_s : codeOf(message));
    }
    co_return object;
}

// Wraps callAuth() for the JSON methods; the token renewal calls callAuth() itself because it
// sends a form.
QCoro::Task<QJsonObject> RestCloudBackend::callIdentity(QString method, QJsonObject body) {
    co_return co_await callAuth(m_config.identityUrl(method),
                                QJsonDocument(body).toJson(QJsonDocument::Compact),
                                "application/json");
}

QCoro::Task<void> RestCloudBackend::takeTokens(QString idToken, QString refreshToken,
                                               QString expiresIn) {
    // Tested before anything is assigned, so an incomplete answer leaves the present tokens
    // untouched.
    if (idToken.isEmpty() || refreshToken.isEmpty()) {
        throw CloudAuthError(u"internal-error"_s);
    }
    m_idToken = std::move(idToken);
    // The lifetime arrives as text in seconds: "3600" puts the expiry one hour from now. Text that
    // is no number reads as 0, so the token counts as expired at once and the next call renews it.
    m_idTokenExpiry = QDateTime::currentDateTimeUtc().addSecs(expiresIn.toLongLong());
    // A renewal may return the same refresh token, and then the keychain is not written again. The
    // member is set before the write is awaited, so a failed write still leaves a working session.
    if (refreshToken != m_refreshToken) {
        m_refreshToken = std::move(refreshToken);
        try {
            co_await m_credentials.write(QString::fromLatin1(kRefreshTokenKey), m_refreshToken);
        } catch (const CredentialStoreError& error) {
            // Signed in for this run only; the next start asks again.
            qCWarning(lcCloud) << "The account's session is not kept for the next start:"
                               << error.what();
        }
    }
}

QCoro::Task<void> RestCloudBackend::renewTokens() {
    // A new renewal starts only if none was ever made or the last one has finished. Callers
    // arriving while one is running join it, so three document calls that find the token old cause
    // one request.
    if (!m_renewal.isValid() || m_renewal.isReady()) {
        m_renewal = async::SharedResult<void>([this] { return renewOnce(); });
    }
    auto renewal = m_renewal.get();
    co_await renewal;
}

QCoro::Task<void> RestCloudBackend::renewOnce() {
    // Nobody is signed in, so there is nothing to renew. freshIdToken() relies on this to fail
    // when both tokens are empty.
    if (m_refreshToken.isEmpty()) {
        throw CloudAuthError(u"no-current-user"_s);
    }
    QUrlQuery form;
    form.addQueryItem(u"grant_type"_s, u"refresh_token"_s);
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is, and form decoding would
    // read that as a space: "a+b" is sent as "a%2Bb".
    form.addQueryItem(u"refresh_token"_s,
                      QString::fromLatin1(QUrl::toPercentEncoding(m_refreshToken)));
    // The answer is for this session only: a sign-in or sign-out meanwhile replaced it.
    const QString renewed = m_refreshToken;
    QJsonObject answer;
    // Holds the refusal until after the handler, where dropSession() can be awaited and where the
    // session is first checked for a change.
    std::optional<CloudAuthError> refused;
    try {
        answer = co_await callAuth(m_config.tokenUrl(), form.query(QUrl::FullyEncoded).toLatin1(),
                                   "application/x-www-form-urlencoded");
    } catch (const CloudAuthError& error) {
        refused = error;
    }
    // This comes before the refusal is looked at, so a late refusal of the old token cannot end a
    // newer session. An empty member means a sign-out and fails the waiting calls; a different
    // token means a new sign-in, whose ID token is already in place, so the renewal simply ends
    // well.
    if (m_refreshToken != renewed) {
        if (m_refreshToken.isEmpty()) {
            throw CloudAuthError(u"no-current-user"_s);
        }
        co_return;
    }
    if (refused) {
        // A refusal for good also forgets the stored token. The error is thrown in either case, so
        // the waiting calls fail too.
        if (endsSession(refused->code)) {
            co_await dropSession();
        }
        throw *refused;
    }
    ++m_refreshes;
    // The token service writes its names with underscores, unlike the sign-in answers. Going
    // through QVariant accepts the lifetime as text or as a number.
    co_await takeTokens(answer.value(u"id_token"_s).toString(),
                        answer.value(u"refresh_token"_s).toString(),
                        answer.value(u"expires_in"_s).toVariant().toString());
}

QCoro::Task<QString> RestCloudBackend::freshIdToken() {
    // With the margin of 5 minutes and an expiry at 12:00:00, the stored token is still used at
    // 11:54:59 and renewed from 11:55:00 on. The margin leaves a request time to arrive before its
    // token runs out.
    if (m_idToken.isEmpty() ||
        QDateTime::currentDateTimeUtc().addSecs(
            std::chrono::duration_cast<std::chrono::seconds>(kRefreshMargin).count()) >=
            m_idTokenExpiry) {
        co_await renewTokens();
    }
    // A copy: GCC 12 moves a member named in co_return out of the object.
    QString token = m_idToken;
    co_return token;
}

// Asks the service who the current token belongs to. The new record is built completely before it
// replaces m_user, so a failed lookup leaves the previous user in place.
QCoro::Task<void> RestCloudBackend::lookup() {
    const QString token = co_await freshIdToken();
    const QJsonObject request{{u"idToken"_s, token}};
    const QJsonObject answer = co_await callIdentity(u"accounts:lookup"_s, request);
    const QJsonObject record = answer.value(u"users"_s).toArray().first().toObject();
    // A missing or empty users list yields an empty record, which ends here as well.
    if (record.value(u"localId"_s).toString().isEmpty()) {
        throw CloudAuthError(u"user-not-found"_s);
    }
    CloudUser user;
    user.uid = record.value(u"localId"_s).toString();
    if (record.contains(u"email"_s)) {
        user.email = record.value(u"email"_s).toString();
    }
    user.emailVerified = record.value(u"emailVerified"_s).toBool();
    for (const QJsonValue provider : record.value(u"providerUserInfo"_s).toArray()) {
        user.providerIds.append(provider.toObject().value(u"providerId"_s).toString());
    }
    m_user = std::move(user);
}

// The order is fixed: lookup() needs the tokens that takeTokens() has just set, and the signal
// comes last so that its receivers already find the new user in currentUser().
QCoro::Task<void> RestCloudBackend::createUser(QString email, QString password) {
    const QJsonObject request{
        {u"email"_s, email}, {u"password"_s, password}, {u"returnSecureToken"_s, true}};
    const QJsonObject answer = co_await callIdentity(u"accounts:signUp"_s, request);
    co_await takeTokens(answer.value(u"idToken"_s).toString(),
                        answer.value(u"refreshToken"_s).toString(),
                        answer.value(u"expiresIn"_s).toVariant().toString());
    co_await lookup();
    Q_EMIT userChanged();
}

// Follows the same steps as createUser(), with a method that expects an existing account.
QCoro::Task<void> RestCloudBackend::signInWithPassword(QString email, QString password) {
    const QJsonObject request{
        {u"email"_s, email}, {u"password"_s, password}, {u"returnSecureToken"_s, true}};
    const QJsonObject answer = co_await callIdentity(u"accounts:signInWithPassword"_s, request);
    co_await takeTokens(answer.value(u"idToken"_s).toString(),
                        answer.value(u"refreshToken"_s).toString(),
                        answer.value(u"expiresIn"_s).toVariant().toString());
    co_await lookup();
    Q_EMIT userChanged();
}

// Needs no session, since the address alone names the account. The answer is not used; a refusal
// such as EMAIL_NOT_FOUND reaches the caller as "user-not-found".
QCoro::Task<void> RestCloudBackend::sendPasswordReset(QString email) {
    const QJsonObject request{{u"requestType"_s, u"PASSWORD_RESET"_s}, {u"email"_s, email}};
    co_await callIdentity(u"accounts:sendOobCode"_s, request);
}

// Answers from memory without a request, so it shows the state of the last lookup().
std::optional<CloudUser> RestCloudBackend::currentUser() const {
    return m_user;
}

// Signals even if the record came back unchanged.
QCoro::Task<void> RestCloudBackend::reloadUser() {
    if (!m_user) {
        co_return;
    }
    co_await lookup();
    Q_EMIT userChanged();
}

// Uses the same service method as the password reset; requestType tells the two apart, and here
// the ID token names the account instead of an address.
QCoro::Task<void> RestCloudBackend::sendVerification() {
    if (!m_user) {
        co_return;
    }
    const QString token = co_await freshIdToken();
    const QJsonObject request{{u"requestType"_s, u"VERIFY_EMAIL"_s}, {u"idToken"_s, token}};
    co_await callIdentity(u"accounts:sendOobCode"_s, request);
}

// Signs in afresh with the password to prove who is there. Without a user it throws, unlike
// reloadUser() or updatePassword(), which return quietly, because a quiet return would look like a
// passed check.
QCoro::Task<void> RestCloudBackend::reauthenticate(QString email, QString password) {
    if (!m_user) {
        throw CloudAuthError(u"no-current-user"_s);
    }
    const QJsonObject request{
        {u"email"_s, email}, {u"password"_s, password}, {u"returnSecureToken"_s, true}};
    const QJsonObject answer = co_await callIdentity(u"accounts:signInWithPassword"_s, request);
    // Right credentials of another account prove nothing about this one.
    if (answer.value(u"localId"_s).toString() != m_user->uid) {
        throw CloudAuthError(u"user-mismatch"_s);
    }
    // Taken only after the ids matched, so the tokens of another account never replace this
    // session. The user stays the same, hence no lookup and no signal.
    co_await takeTokens(answer.value(u"idToken"_s).toString(),
                        answer.value(u"refreshToken"_s).toString(),
                        answer.value(u"expiresIn"_s).toVariant().toString());
}

QCoro::Task<bool> RestCloudBackend::reauthenticateWithGoogle() {
    throw CloudAuthError(u"operation-not-allowed"_s);
    // Never reached, but a co_return makes the function a coroutine, so the error arrives when the
    // task is awaited and not at the call.
    co_return false;
}

QCoro::Task<void> RestCloudBackend::updatePassword(QString password) {
    if (!m_user) {
        co_return;
    }
    const QString token = co_await freshIdToken();
    // returnSecureToken asks for new tokens in the answer; without them takeTokens() would fail
    // with "internal-error".
    const QJsonObject request{
        {u"idToken"_s, token}, {u"password"_s, password}, {u"returnSecureToken"_s, true}};
    const QJsonObject answer = co_await callIdentity(u"accounts:update"_s, request);
    // A new password ends the older sessions; this one goes on with the new tokens.
    co_await takeTokens(answer.value(u"idToken"_s).toString(),
                        answer.value(u"refreshToken"_s).toString(),
                        answer.value(u"expiresIn"_s).toVariant().toString());
}

// The account goes first and the local session after it, so a refusal leaves the user signed in.
// If the code is "requires-recent-login", reauthenticate() supplies newer tokens for another try.
QCoro::Task<void> RestCloudBackend::deleteUser() {
    if (!m_user) {
        co_return;
    }
    const QString token = co_await freshIdToken();
    const QJsonObject request{{u"idToken"_s, token}};
    co_await callIdentity(u"accounts:delete"_s, request);
    co_await forgetSession();
}

QCoro::Task<void> RestCloudBackend::signOut() {
    co_await forgetSession();
}

// Clears the memory and signals before touching the keychain, so the user is signed out in this
// run even if the removal fails. Emptying m_refreshToken also makes renewOnce() discard an answer
// that is still on its way.
QCoro::Task<void> RestCloudBackend::forgetSession() {
    const bool wasSignedIn = m_user.has_value();
    m_idToken.clear();
    m_refreshToken.clear();
    m_user.reset();
    if (wasSignedIn) {
        Q_EMIT userChanged();
    }
    try {
        co_await m_credentials.remove(QString::fromLatin1(kRefreshTokenKey));
    } catch (const CredentialStoreError& error) {
        // Reported: otherwise the next start would sign the user in again.
        qCWarning(lcCloud) << "The account's session could not be removed:" << error.what();
        throw CloudAuthError(u"keychain-error"_s);
    }
}

// Unlike forgetSession(), a failed removal is not thrown, because the callers already have the
// service's refusal to deal with.
QCoro::Task<void> RestCloudBackend::dropSession() {
    const bool wasSignedIn = m_user.has_value();
    m_idToken.clear();
    m_refreshToken.clear();
    m_user.reset();
    try {
        co_await m_credentials.remove(QString::fromLatin1(kRefreshTokenKey));
    } catch (const CredentialStoreError& error) {
        qCWarning(lcCloud) << "The refused session could not be removed:" << error.what();
    }
    if (wasSignedIn) {
        Q_EMIT userChanged();
    }
}

// "abc123" gives "users/abc123/data/backup". The backup methods call this first, so a bad id fails
// before a request is made.
QString RestCloudBackend::backupPath(const QString& uid) const {
    if (!isPlainId(uid)) {
        throw CloudStoreError(u"invalid-argument"_s);
    }
    return u"users/%1/data/backup"_s.arg(uid);
}

QCoro::Task<HttpExchangeResult> RestCloudBackend::callStore(QByteArray method, QUrl url,
                                                            std::optional<QByteArray> body) {
    // Counted from before the token is fetched, so a call waiting for a renewal is included; the
    // guard takes it off again on a throw too.
    ++m_storeCalls;
    const auto done = qScopeGuard([this] { --m_storeCalls; });
    QString token;
    // Callers of the store expect store codes, so account errors are translated: no connection
    // becomes "unavailable", everything else, such as "no-current-user", becomes
    // "unauthenticated".
    try {
        token = co_await freshIdToken();
    } catch (const CloudAuthError& error) {
        throw CloudStoreError(error.code == u"network-request-failed" ? u"unavailable"_s
                                                                      : u"unauthenticated"_s);
    }
    HttpExchangeRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = {{"Authorization", "Bearer " + token.toLatin1()}};
    if (body) {
        request.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    request.body = std::move(body);
    request.schemes = {u"https"_s, u"http"_s};
    request.direct = !m_config.usesServiceHosts();
    request.wholeLimit = kStoreLimit;
    request.maxBody = kMaxAnswer;
    HttpExchangeResult result = co_await HttpExchange::run(std::move(request));
    // Only a missing answer is thrown here. HTTP errors are returned, because readBackup() gives a
    // 404 a meaning of its own.
    if (!answered(result) || result.status == 0) {
        throw CloudStoreError(u"unavailable"_s);
    }
    co_return result;
}

QCoro::Task<std::optional<CloudBackupFields>> RestCloudBackend::readBackup(QString uid) {
    const QString path = backupPath(uid);
    const HttpExchangeResult result =
        co_await callStore("GET", m_config.storeUrl(u"documents/"_s + path), std::nullopt);
    // No document means that there is no backup, which differs from a document without usable
    // fields: that one returns an object with its fields unset.
    if (result.status == 404) {
        co_return std::nullopt;
    }
    if (result.status != 200) {
        throw CloudStoreError(storeCode(result));
    }
    const QJsonObject fields =
        QJsonDocument::fromJson(result.body).object().value(u"fields"_s).toObject();
    CloudBackupFields read;
    // The store wraps each value in an object named after its type, as in {"json": {"stringValue":
    // "..."}}. A value of another type is passed over.
    const QJsonValue json = fields.value(u"json"_s).toObject().value(u"stringValue"_s);
    if (json.isString()) {
        read.json = json.toString();
    }
    const QJsonValue time = fields.value(u"updatedAt"_s).toObject().value(u"timestampValue"_s);
    // A time that cannot be read leaves updatedAt unset and does not spoil the rest of the backup.
    if (time.isString()) {
        read.updatedAt = timestampFrom(time.toString());
    }
    co_return read;
}

QCoro::Task<void> RestCloudBackend::writeBackup(QString uid, QString json) {
    const QString path = backupPath(uid);
    // The whole document is replaced (no mask), and the server stamps the time of the request.
    const QJsonObject write{
        {u"update"_s,
         QJsonObject{
             {u"name"_s, m_config.documentName(path)},
             {u"fields"_s, QJsonObject{{u"json"_s, QJsonObject{{u"stringValue"_s, json}}}}}}},
        {u"updateTransforms"_s,
         QJsonArray{QJsonObject{{u"fieldPath"_s, u"updatedAt"_s},
                                {u"setToServerValue"_s, u"REQUEST_TIME"_s}}}},
    };
    // Fields and time stamp travel in a single write, so the text is not saved without its time.
    const QJsonObject commit{{u"writes"_s, QJsonArray{write}}};
    const HttpExchangeResult result =
        co_await callStore("POST", m_config.storeUrl(u"documents:commit"_s),
                           QJsonDocument(commit).toJson(QJsonDocument::Compact));
    if (result.status != 200) {
        throw CloudStoreError(storeCode(result));
    }
}

QCoro::Task<void> RestCloudBackend::deleteBackup(QString uid) {
    const QString path = backupPath(uid);
    const HttpExchangeResult result =
        co_await callStore("DELETE", m_config.storeUrl(u"documents/"_s + path), std::nullopt);
    // A 404 is thrown like any other status but 200, unlike in readBackup().
    if (result.status != 200) {
        throw CloudStoreError(storeCode(result));
    }
}
