/*
 * Filters locations, web addresses and request headers by shape alone, without touching disk or
 * network. A location is tried as an absolute path, then as a file URL, then against the scheme
 * list; refusal is an empty optional.
 */
#include "app/platform/media_input_check.h"

#include <QDir>

const QStringList& MediaInputCheck::allowedSchemes() {
    static const QStringList schemes{
        QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("rtsp"),
        QStringLiteral("rtsps"), QStringLiteral("rtmp"),  QStringLiteral("rtmps"),
        QStringLiteral("mms"),   QStringLiteral("udp"),   QStringLiteral("rtp"),
        QStringLiteral("srt"),   QStringLiteral("ftp")};
    return schemes;
}

namespace {
bool hasControl(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
}
} // namespace

std::optional<QString> MediaInputCheck::playerLocation(const QString& location) {
    if (location.isEmpty() || hasControl(location)) {
        return std::nullopt;
    }
    if (location.startsWith(QLatin1Char('/'))) {
        // Cleaning is purely textual: "/a/../b" becomes "/b", and symbolic links aren't resolved.
        return QDir::cleanPath(location);
    }
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"file") {
        const QString path = url.toLocalFile();
        if (!url.host().isEmpty() || !path.startsWith(QLatin1Char('/'))) {
            return std::nullopt;
        }
        return QDir::cleanPath(path);
    }
    if (!allowedSchemes().contains(scheme) || url.host().isEmpty()) {
        return std::nullopt;
    }
    // Returns the caller's text, not a re-encoded URL, so its escapes and letter case stay as
    // given.
    return location;
}

bool MediaInputCheck::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

std::optional<QStringList> MediaInputCheck::headerLines(const MediaHeaders& headers) {
    QStringList lines;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QString name = it.key().trimmed();
        // The control check looks at the untrimmed key, since trimming would hide a trailing line
        // break: "X\n" is refused although it trims to "X". One bad header rejects the whole set;
        // an empty set gives an empty list.
        if (name.isEmpty() || name.contains(QLatin1Char(':')) || hasControl(it.key()) ||
            hasControl(it.value())) {
            return std::nullopt;
        }
        lines.append(name + QStringLiteral(": ") + it.value());
    }
    return lines;
}
