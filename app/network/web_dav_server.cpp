/*
 * Turns a server into its forms: request headers, address text and saved JSON, and reads typed
 * text and saved JSON back. fromJson passes the saved address through parseUrl, so a loaded server
 * meets the same URL rules as a typed one. toJson leaves the password out, so it does not survive
 * a round trip.
 */
#include "app/network/web_dav_server.h"

#include "app/network/text_trim.h"
#include "app/stores/stored_value.h"

WebDavServer::Headers WebDavServer::headers() const {
    // One of the two is enough: user "bob" without a password sends the Base64 of "bob:".
    if (user.isEmpty() && pass.isEmpty()) {
        return {};
    }
    const QByteArray login = (user + u':' + pass).toUtf8();
    return {{QStringLiteral("authorization"),
             QStringLiteral("Basic ") + QString::fromLatin1(login.toBase64())}};
}

QString WebDavServer::urlText() const {
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> WebDavServer::parseUrl(const QString& text) {
    QString address = trimText(text);
    if (address.isEmpty()) {
        return std::nullopt;
    }
    if (!address.contains(u"://")) {
        address.prepend(QStringLiteral("http://"));
    }
    QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        return std::nullopt;
    }
    url.setUserInfo(QString());
    const QString path = url.path(QUrl::FullyEncoded);
    // Relative links resolve against the last "/": under "/dav", "a.mp4" would become "/a.mp4".
    // TolerantMode keeps a "%20" in the encoded path from turning into "%2520".
    if (!path.endsWith(u'/')) {
        url.setPath(path + u'/', QUrl::TolerantMode);
    }
    return url;
}

std::optional<WebDavServer> WebDavServer::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto text = [&json](std::string_view key) -> std::optional<QString> {
        const nlohmann::ordered_json* member = StoredValue::member(json, key);
        return member ? StoredValue::asText(*member) : std::nullopt;
    };
    const std::optional<QUrl> url = parseUrl(text("url").value_or(QString()));
    if (!url) {
        return std::nullopt;
    }
    WebDavServer server;
    server.url = *url;
    server.name = text("name").value_or(url->host());
    server.user = text("user").value_or(QString());
    server.pass = text("pass").value_or(QString());
    return server;
}

nlohmann::ordered_json WebDavServer::toJson() const {
    return nlohmann::ordered_json{{"name", StoredValue::text(name)},
                                  {"url", StoredValue::text(urlText())},
                                  {"user", StoredValue::text(user)}};
}
