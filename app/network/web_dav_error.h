#pragma once

// Why a WebDAV listing failed; the WebDAV screens word each one for the user.

#include <QString>

#include <exception>
#include <string>

enum class WebDavError {
    // No connection, a time-out, an answer that cannot be read (too large, not UTF-8).
    unreachable,
    // Status 401 or 403.
    unauthorized,
    // Status 404.
    notFound,
    // Any other status than 207, or a body that is not XML.
    notWebDav,
    // A redirect the password may not follow: to another host or port, or from https to http.
    redirectedElsewhere,
};

// The name of the reason, as written above.
QString webDavErrorName(WebDavError error);

// The one failure of a listing. what() gives "WebDavException: " and the reason's name.
class WebDavException : public std::exception {
public:
    // host: where a refused redirect leads (host, and port when one is named); else empty.
    explicit WebDavException(WebDavError error, QString host = QString());

    WebDavError error() const { return m_error; }
    const QString& host() const { return m_host; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    WebDavError m_error;
    QString m_host;
    std::string m_what;
};
