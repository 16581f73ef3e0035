#pragma once

// One of the user's WebDAV servers: its name, folder address and login. A plain value. The saved
// list keeps name, address and user name; the password lives in the credential store.

#include <nlohmann/json.hpp>

#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

struct WebDavServer {
    using Headers = QMap<QString, QString>;

    QString name;
    // http or https, a host, no user info, a path ending in "/".
    QUrl url;
    // Empty for none.
    QString user;
    // Empty for none.
    QString pass;
    // False when the credential store could not be read for this server: `pass` is then empty
    // but says nothing, and saving the server leaves its stored password as it is.
    bool passwordKnown = true;

    // No headers without user and password; else "authorization" with "Basic " and the Base64 of
    // the UTF-8 bytes of user, ":" and password.
    Headers headers() const;

    // The address as text: the key of the list's entries and of the stored password.
    QString urlText() const;

    // The folder address the user typed: trimmed; "http://" in front when there is no "://";
    // an http or https address with a host, or none; user info dropped (it would be stored and
    // shown in the clear); "/" appended to a path that lacks it.
    static std::optional<QUrl> parseUrl(const QString& text);

    // A server of the saved list: "url" through parseUrl (none without one), "name" else the
    // host, "user" else empty, and the password of an older save's "pass" else empty.
    static std::optional<WebDavServer> fromJson(const nlohmann::ordered_json& json);
    // "name", "url" and "user": never the password.
    nlohmann::ordered_json toJson() const;

    bool operator==(const WebDavServer&) const = default;
};
