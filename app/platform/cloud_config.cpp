/*
 * Turns a JSON file into a checked CloudConfig and builds request URLs from it. load() opens the
 * file, checks its type, owner, mode and size, and hands the bytes to parse(), which requires the
 * key and project id and settles the two hosts. The URL methods then combine those values without
 * checking them again.
 */
#include "app/platform/cloud_config.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrlQuery>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QUrl kIdentityHost(u"https://identitytoolkit.googleapis.com"_s);
const QUrl kTokenHost(u"https://securetoken.googleapis.com"_s);
const QUrl kStoreHost(u"https://firestore.googleapis.com"_s);
constexpr qint64 kMaxFileSize = 64 * 1024;

// A test host: only plain http to 127.0.0.1 with a port and nothing else.
bool isLoopbackHost(const QUrl& url) {
    return url.isValid() && url.scheme() == u"http" && url.host() == u"127.0.0.1" &&
           url.port() > 0 && url.userInfo().isEmpty() &&
           (url.path().isEmpty() || url.path() == u"/") && !url.hasQuery() && !url.hasFragment();
}

// Only an absent key falls back to own; null or a number reads as an empty text, which is no
// loopback URL and is refused.
QUrl hostFrom(const QJsonObject& object, const QString& key, const QUrl& own) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) {
        return own;
    }
    const QUrl url(value.toString(), QUrl::StrictMode);
    // Returns own without the trailing slash, so that usesServiceHosts() can compare with ==.
    if (url == own || url == QUrl(own.toString() + u"/"_s)) {
        return own;
    }
    if (!isLoopbackHost(url)) {
        throw CloudConfigError(
            u"\"%1\" must be the service's own host or http://127.0.0.1:<port>"_s.arg(key));
    }
    return QUrl(url.scheme() + u"://"_s + url.authority());
}

QString requiredText(const QJsonObject& object, const QString& key) {
    // A missing key, a value that is not text and "" all read as empty here and give the same
    // error.
    const QString text = object.value(key).toString();
    if (text.isEmpty()) {
        throw CloudConfigError(u"\"%1\" is missing or not text"_s.arg(key));
    }
    return text;
}

QUrl withKey(QUrl url, const QString& key) {
    QUrlQuery query;
    query.addQueryItem(u"key"_s, key);
    url.setQuery(query);
    return url;
}

} // namespace

bool CloudConfig::usesServiceHosts() const {
    return authHost == kIdentityHost;
}

QUrl CloudConfig::identityUrl(const QString& method) const {
    // The service's name leads the path on a test host, since one authHost then answers both
    // identity and token requests: "accounts:signUp" becomes
    // "/identitytoolkit.googleapis.com/v1/accounts:signUp" there, "/v1/accounts:signUp" otherwise.
    QUrl url = authHost;
    url.setPath(usesServiceHosts() ? u"/v1/"_s + method
                                   : u"/identitytoolkit.googleapis.com/v1/"_s + method);
    return withKey(url, apiKey);
}

QUrl CloudConfig::tokenUrl() const {
    QUrl url = usesServiceHosts() ? kTokenHost : authHost;
    url.setPath(usesServiceHosts() ? u"/v1/token"_s : u"/securetoken.googleapis.com/v1/token"_s);
    return withKey(url, apiKey);
}

QString CloudConfig::documentName(const QString& path) const {
    return u"projects/%1/databases/(default)/documents/%2"_s.arg(projectId, path);
}

// Unlike documentName(), this does not add "documents/": the path given must bring it along.
QUrl CloudConfig::storeUrl(const QString& path) const {
    QUrl url = storeHost;
    url.setPath(u"/v1/projects/%1/databases/(default)/%2"_s.arg(projectId, path));
    return url;
}

QString CloudConfig::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/cloud.json"_s;
}

CloudConfig CloudConfig::parse(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (!document.isObject()) {
        throw CloudConfigError(u"not a JSON object (%1)"_s.arg(error.errorString()));
    }
    const QJsonObject object = document.object();
    CloudConfig config;
    config.apiKey = requiredText(object, u"apiKey"_s);
    config.projectId = requiredText(object, u"projectId"_s);
    // The project id goes into the store's paths.
    for (const QChar c : config.projectId) {
        // isLetterOrNumber() also accepts letters such as "é", so the bound of 128 keeps the id to
        // ASCII; a "/" would add a path segment.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-') {
            throw CloudConfigError(u"\"projectId\" holds more than letters, digits and '-'"_s);
        }
    }
    config.authHost = hostFrom(object, u"authHost"_s, kIdentityHost);
    config.storeHost = hostFrom(object, u"storeHost"_s, kStoreHost);
    return config;
}

CloudConfig CloudConfig::load(const QString& path) {
    // Opened once and checked through the descriptor, so the file checked is the file read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        throw CloudConfigError(u"%1: %2"_s.arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor, so the throws further down need no close;
    // only a failed open closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw CloudConfigError(u"%1: %2"_s.arg(path, file.errorString()));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        throw CloudConfigError(u"%1: not a regular file"_s.arg(path));
    }
    // Mode 0644 passes and 0664 is refused; reading by others is not checked.
    if (info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        throw CloudConfigError(
            u"%1: ignored, it must belong to this user and be writable by nobody else"_s.arg(path));
    }
    if (info.st_size > kMaxFileSize) {
        throw CloudConfigError(u"%1: too large"_s.arg(path));
    }
    // parse() does not know the path, so its error is thrown again with the path in front.
    try {
        return parse(file.readAll());
    } catch (const CloudConfigError& e) {
        throw CloudConfigError(path + u": "_s + QString::fromUtf8(e.what()));
    }
}
