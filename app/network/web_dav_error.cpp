/*
 * Gives each failure reason a fixed text for logs and builds the exception that carries it.
 */
#include "app/network/web_dav_error.h"

QString webDavErrorName(WebDavError error) {
    switch (error) {
    case WebDavError::unreachable:
        return QStringLiteral("unreachable");
    case WebDavError::unauthorized:
        return QStringLiteral("unauthorized");
    case WebDavError::notFound:
        return QStringLiteral("notFound");
    case WebDavError::notWebDav:
        return QStringLiteral("notWebDav");
    case WebDavError::redirectedElsewhere:
        return QStringLiteral("redirectedElsewhere");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("unknown");
}

// The text is built once here because what() returns a pointer into m_what, which must live as
// long as the exception. The host is not part of it.
WebDavException::WebDavException(WebDavError error, QString host)
    : m_error(error), m_host(std::move(host)),
      m_what((QStringLiteral("WebDavException: ") + webDavErrorName(error)).toStdString()) {}
