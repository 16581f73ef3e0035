/*
 * Talks to the subtitle service through coroutines. A search and the first half of a download go
 * through request(), which asks apiKey() for the key, runs one exchange and turns its outcome into
 * the answer's text or a SubtitleException. download() then makes a second exchange of its own,
 * without the key, to the link it was given and hands the body to a worker thread that writes the
 * file. The credential store, the limits and the folder come from small accessors that look at
 * file-wide test overrides on each call, so an override counts from the next use on.
 */
#include "app/player/open_subtitles.h"

#include "app/platform/credential_store.h"
#include "app/platform/http_exchange.h"
#include "app/platform/keychain_credential_store.h"
#include "app/platform/preferences.h"
#include "app/player/subtitle_exception.h"
#include "app/player/subtitle_log.h"
#include "app/player/subtitle_names.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace names = subtitle_names::open_subtitles;

namespace {

// Null, no value and an empty string mean "no override". These are plain globals without a lock,
// so they are to be set and read on one thread only.
CredentialStore* g_testStore = nullptr;
std::optional<OpenSubtitlesLimits> g_testLimits;
QString g_testFolder;

CredentialStore& credentials() {
    if (g_testStore != nullptr) {
        return *g_testStore;
    }
    // Built on the first call that gets this far and kept until the program ends; while a test
    // store is set, this line is not reached.
    static KeychainCredentialStore keychain(QString::fromLatin1(names::credentialService));
    return keychain;
}

OpenSubtitlesLimits limits() {
    return g_testLimits.value_or(OpenSubtitlesLimits{});
}

QString credentialKey() {
    return QString::fromLatin1(names::credentialKey);
}

QString legacyKey() {
    return QString::fromLatin1(names::legacyApiKeyKey);
}

std::optional<QString> legacyApiKey() {
    Preferences* preferences = Preferences::installed();
    if (preferences == nullptr) {
        return std::nullopt;
    }
    const std::optional<QString> stored = preferences->getString(legacyKey());
    // White space alone counts as no key, so apiKey() does not move a blank one into the store.
    if (!stored || stored->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return stored->trimmed();
}

// The key in the clear goes without leaving a copy in the preferences' files.
bool dropLegacyApiKey() {
    // No preferences and no such entry both give true: nothing is left to remove. False therefore
    // means just one thing to the callers, a removal that failed.
    Preferences* preferences = Preferences::installed();
    return preferences == nullptr || !preferences->contains(legacyKey()) ||
           preferences->removeSecret(legacyKey());
}

// Serves two checks: fetchAllowed() tests an answer's link against it, and exchangeRequest() hands
// it to the exchange for the addresses after a redirect. A change here loosens or tightens both.
QStringList fetchSchemes() {
    QStringList schemes{QStringLiteral("https")};
    if (OpenSubtitles::baseAddress().scheme() == u"http") {
        schemes.append(QStringLiteral("http"));
    }
    return schemes;
}

// Joins by text: a base path of "/base/" and the path "/x" give "/base/x", not "/base//x". As the
// base loses its trailing slashes, the path has to bring its leading one. A query or fragment in
// the address setting is dropped, so it cannot leak into a request.
QUrl serviceUrl(const char* path) {
    QUrl url = OpenSubtitles::baseAddress();
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/'))) {
        prefix.chop(1);
    }
    url.setPath(prefix + QString::fromLatin1(path));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// The reason of an answer's status of 400 or higher.
SubtitleError statusError(int status) {
    // request() comes here only with a status its wantsBody turned down. A 404 or a 500 falls to
    // the default and looks to the caller like a lost connection; the status itself is only in the
    // debug log.
    switch (status) {
    case 401:
    case 403:
        return SubtitleError::badKey;
    case 406:
    case 429:
        return SubtitleError::quota;
    default:
        return SubtitleError::network;
    }
}

// Writes the file atomically (a planted link is replaced, never followed) in the user's own
// folder. Runs on a worker thread; false on any failure.
bool writeDownload(const QString& folder, const QString& name, const QByteArray& body) {
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        return false;
    }
    // Only the user reads the folder.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The name has to be a bare file name: filePath() gives an absolute one back unchanged,
    // outside the folder. Names from downloadName() start with the file id and hold no slash.
    const QString path = QDir(folder).filePath(name);
    // QSaveFile writes through a link to its target: a link in its place goes first.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        return false;
    }
    // The bytes go to a temporary file that takes the final name only in commit(), so until then
    // an earlier download of the same name stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // A short count, or -1 for an error, means an incomplete file. Cancelling drops the temporary
    // one instead of putting it in place.
    if (file.write(body) != body.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Brace lists are built outside the coroutines (GCC 12 miscompiles some inside one).
QList<QPair<QByteArray, QByteArray>> apiHeaders(const QString& key) {
    return {
        {QByteArray(names::apiKeyHeader), key.toUtf8()},
        {QByteArray(names::userAgentHeader), QByteArray(names::userAgent)},
        {QByteArray(names::acceptHeader), QByteArray(names::json)},
    };
}

// The API key is left out on purpose: the link comes from an answer and can lead to another host,
// which would then receive the key.
QList<QPair<QByteArray, QByteArray>> downloadHeaders() {
    return {{QByteArray(names::userAgentHeader), QByteArray(names::userAgent)}};
}

// An exchange with the service or a download: to https (or what the address setting allows)
// only, also after a redirect; the request goes with its body, empty for a GET.
HttpExchangeRequest exchangeRequest(QByteArray method, QUrl url,
                                    QList<QPair<QByteArray, QByteArray>> headers) {
    // Fills in what both kinds of exchange share. The time limits, maxBody and wantsBody stay with
    // the callers, request() and download(), which need different ones.
    HttpExchangeRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = QByteArray();
    request.redirects = HttpExchangeRequest::Redirects::Verify;
    request.schemes = fetchSchemes();
    // Qt does not tell of a request sent after an empty upload (a GET here): once the send
    // limit has run out, the head's limit runs.
    request.sendLimitStartsHead = true;
    return request;
}

// Why an exchange failed, for the debug log (never a header or the address's query).
QString reasonOf(const HttpExchangeResult& result) {
    switch (result.outcome) {
    case HttpExchangeResult::Outcome::TimedOut:
        return result.timedOut == HttpExchangeResult::Step::Body
                   ? QStringLiteral("the answer took too long")
                   : QStringLiteral("no answer in time");
    case HttpExchangeResult::Outcome::TooLarge:
        return QStringLiteral("the answer is longer than allowed");
    default:
        return result.errorText;
    }
}

QJsonObject downloadBody(qint64 fileId) {
    return QJsonObject{{QLatin1String(names::fileId), fileId}};
}

} // namespace

QCoro::Task<std::optional<QString>> OpenSubtitles::apiKey() {
    // The store is asked first and wins over a copy in the preferences, even when the two differ.
    const CredentialRead read = co_await credentials().read(credentialKey());
    if (read.status == CredentialRead::Status::Found && !read.secret.trimmed().isEmpty()) {
        // The store holds the key: a copy in the clear (an earlier move that could not remove
        // it, an older version run since) has no use left.
        if (!dropLegacyApiKey()) {
            qCWarning(lcSubtitles)
                << "the OpenSubtitles key could not be removed from the settings";
        }
        co_return read.secret.trimmed();
    }
    // Reached when the store gave no usable key: none found, a blank one, or a read that failed.
    // Without an old key all of these end as "no key", and request() then throws noKey.
    const std::optional<QString> legacy = legacyApiKey();
    if (!legacy) {
        co_return std::nullopt;
    }
    if (read.status == CredentialRead::Status::Failed) {
        // The store cannot be reached: the key stays where it is.
        co_return legacy;
    }
    // The write has to succeed before the old copy goes; in the other order a refused write would
    // lose the only key. On failure the old key still answers this call, and the next call tries
    // the move again.
    try {
        co_await credentials().write(credentialKey(), *legacy);
    } catch (const CredentialStoreError& error) {
        qCWarning(lcSubtitles) << "moving the OpenSubtitles key into the keychain failed:"
                               << error.what();
        co_return legacy;
    }
    // A failed removal does not spoil the answer: the next call finds the key in the store and
    // tries the removal again in its first branch.
    if (!dropLegacyApiKey()) {
        qCWarning(lcSubtitles) << "the OpenSubtitles key could not be removed from the settings";
    }
    co_return legacy;
}

// Works in two steps, the store first and the old copy second. False from the first step leaves
// the old copy alone; false from the second comes after the store has already taken the change.
QCoro::Task<bool> OpenSubtitles::setApiKey(QString key) {
    const QString trimmed = key.trimmed();
    try {
        if (trimmed.isEmpty()) {
            co_await credentials().remove(credentialKey());
        } else {
            co_await credentials().write(credentialKey(), trimmed);
        }
    } catch (const CredentialStoreError& error) {
        qCWarning(lcSubtitles) << "storing the OpenSubtitles key failed:" << error.what();
        co_return false;
    }
    // A key still in the clear would come back through apiKey() (or stay readable).
    co_return dropLegacyApiKey();
}

QString OpenSubtitles::language() {
    Preferences* preferences = Preferences::installed();
    const std::optional<QString> stored =
        preferences != nullptr ? preferences->getString(QString::fromLatin1(names::languageKey))
                               : std::nullopt;
    // The comparison is exact, so a stored "zh-CN" does not match "zh-cn" and falls back to the
    // first language. setLanguage() stores any code unchecked; this loop is what keeps an unknown
    // one from the callers.
    if (stored) {
        for (const SubtitleLanguage& language : languages()) {
            if (language.code == *stored) {
                return *stored;
            }
        }
    }
    return languages().first().code;
}

void OpenSubtitles::setLanguage(const QString& code) {
    if (Preferences* preferences = Preferences::installed()) {
        if (!preferences->setString(QString::fromLatin1(names::languageKey), code)) {
            qCWarning(lcSubtitles) << "the subtitle search language could not be stored";
        }
    }
}

QCoro::Task<QList<SubtitleResult>> OpenSubtitles::search(QString query, QString language) {
    QUrl address = serviceUrl(names::searchPath);
    // Each component encoded on its own: a "+" left bare would reach the service as a space.
    const QString encodedQuery = QString::fromLatin1(names::languagesParameter) + QLatin1Char('=') +
                                 QString::fromLatin1(QUrl::toPercentEncoding(language.toLower())) +
                                 QLatin1Char('&') + QString::fromLatin1(names::queryParameter) +
                                 QLatin1Char('=') +
                                 QString::fromLatin1(QUrl::toPercentEncoding(query.toLower()));
    // StrictMode takes the string as encoded already. With the language "en" and the query "A+B &
    // C" the two values are en and a%2Bb%20%26%20c, so the "&" of the title does not start a new
    // parameter.
    address.setQuery(encodedQuery, QUrl::StrictMode);
    const QString body = co_await request(QByteArrayLiteral("GET"), address);
    co_return parseSearch(body);
}

QCoro::Task<QString> OpenSubtitles::download(SubtitleResult result) {
    const QString answer = co_await request(
        QByteArrayLiteral("POST"), serviceUrl(names::downloadPath), downloadBody(result.fileId));
    // Text that is no JSON gives a null document with an empty object, so the link is undefined
    // and the check below catches it along with the other malformed answers.
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue linkValue = object.value(QLatin1String(names::link));
    const QUrl link(linkValue.toString(), QUrl::StrictMode);
    // A relative link such as "/file.srt" is a valid QUrl, hence the separate test for a scheme.
    if (!document.isObject() || !linkValue.isString() || !link.isValid() ||
        link.scheme().isEmpty()) {
        throw SubtitleException(SubtitleError::network);
    }
    // Has to come before the fetch, as this is the link's own check; later hops are held to the
    // same schemes by the exchange.
    if (!fetchAllowed(link)) {
        qCWarning(lcSubtitles) << "refused a download link with the scheme" << link.scheme();
        throw SubtitleException(SubtitleError::network);
    }
    const QString name = downloadName(result.fileId, object.value(QLatin1String(names::fileName)));

    const OpenSubtitlesLimits limit = limits();
    HttpExchangeRequest fetch = exchangeRequest(QByteArrayLiteral("GET"), link, downloadHeaders());
    fetch.sendLimit = limit.downloadOpen;
    fetch.headLimit = limit.downloadHead;
    fetch.bodyLimit = limit.downloadWrite;
    fetch.maxBody = limit.maxDownload;
    // Narrower than in request(): a 206 carries only part of a file and a 204 nothing, and either
    // would be saved as if it were the subtitle.
    fetch.wantsBody = [](int status) { return status == 200; };
    const HttpExchangeResult fetched = co_await HttpExchange::run(std::move(fetch));
    // A status other than 200 ends here too, which is why the log names the status beside the
    // reason.
    if (fetched.outcome != HttpExchangeResult::Outcome::Complete) {
        qCDebug(lcSubtitles) << "fetching a subtitle file failed, status" << fetched.status
                             << reasonOf(fetched);
        throw SubtitleException(SubtitleError::network);
    }
    // Read once and used for both the write and the returned path, so the two agree even if the
    // folder is changed while the worker runs.
    const QString folder = subtitlesFolder();
    // The future is a named local: GCC 12 mishandles temporaries that live across a co_await.
    QFuture<bool> writing = QtConcurrent::run(&writeDownload, folder, name, fetched.body);
    const bool written = co_await writing;
    if (!written) {
        qCWarning(lcSubtitles) << "writing a downloaded subtitle file failed";
        throw SubtitleException(SubtitleError::network);
    }
    co_return QDir(folder).filePath(name);
}

QCoro::Task<QString> OpenSubtitles::request(QByteArray method, QUrl address,
                                            std::optional<QJsonObject> json) {
    // Read anew for each request, so a key changed by setApiKey() counts from the next one on.
    const std::optional<QString> key = co_await apiKey();
    if (!key) {
        throw SubtitleException(SubtitleError::noKey);
    }
    const OpenSubtitlesLimits limit = limits();
    HttpExchangeRequest message = exchangeRequest(method, address, apiHeaders(*key));
    // Only a request with JSON gets a content type; otherwise the body stays the empty one set by
    // exchangeRequest().
    if (json) {
        message.headers.append({QByteArray(names::contentTypeHeader), QByteArray(names::json)});
        message.body = QJsonDocument(*json).toJson(QJsonDocument::Compact);
    }
    message.sendLimit = limit.open;
    message.headLimit = limit.head;
    message.bodyLimit = limit.body;
    message.maxBody = limit.maxAnswer;
    message.wantsBody = [](int status) { return status < 400; };
    const HttpExchangeResult answer = co_await HttpExchange::run(std::move(message));
    // Checked before the other outcomes because here the service did answer, and its status can
    // tell a bad key or a used-up quota from a network failure.
    if (answer.outcome == HttpExchangeResult::Outcome::StatusRefused) {
        qCDebug(lcSubtitles) << "OpenSubtitles answered with the status" << answer.status;
        throw SubtitleException(statusError(answer.status));
    }
    if (answer.outcome != HttpExchangeResult::Outcome::Complete) {
        qCDebug(lcSubtitles) << "an OpenSubtitles request failed:" << reasonOf(answer);
        throw SubtitleException(SubtitleError::network);
    }
    // Bytes that are not valid UTF-8 become replacement characters and do not fail the request.
    co_return QString::fromUtf8(answer.body);
}

QUrl OpenSubtitles::baseAddress() {
    Preferences* preferences = Preferences::installed();
    const std::optional<QString> stored =
        preferences != nullptr ? preferences->getString(QString::fromLatin1(names::addressKey))
                               : std::nullopt;
    // An empty setting, a host name without a scheme or an ftp address fails the test below and
    // gives the default. QUrl lower-cases the scheme, so "HTTP" passes as "http".
    const QUrl url(stored.value_or(QString::fromLatin1(names::defaultAddress)), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") &&
        !url.host().isEmpty()) {
        return url;
    }
    return QUrl(QString::fromLatin1(names::defaultAddress));
}

bool OpenSubtitles::fetchAllowed(const QUrl& link) {
    return link.isValid() && !link.host().isEmpty() &&
           fetchSchemes().contains(link.scheme().toLower());
}

QString OpenSubtitles::subtitlesFolder() {
    if (!g_testFolder.isEmpty()) {
        return g_testFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/') +
           QString::fromLatin1(names::folder);
}

// The store is not owned. credentials() hands out a reference to it, so it has to outlive the
// tasks that were started with it.
void OpenSubtitles::setCredentialStoreForTesting(CredentialStore* store) {
    g_testStore = store;
}

// An exchange already started keeps the limits it was given; only later ones see the change.
void OpenSubtitles::setLimitsForTesting(std::optional<OpenSubtitlesLimits> limits) {
    g_testLimits = limits;
}

void OpenSubtitles::setSubtitlesFolderForTesting(const QString& folder) {
    g_testFolder = folder;
}
