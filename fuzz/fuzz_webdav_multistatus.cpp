// WebDAV listings: any body parses or fails as notWebDav, and every entry it gives lies on the
// folder's scheme, host and port, is not the folder itself, and a folder's path ends in "/".

#include "app/network/web_dav.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
int portOf(const QUrl& url) {
    return url.port(url.scheme() == u"https" ? 443 : 80);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QUrl folder(QStringLiteral("http://nas.example/dav/Films%20HD/"));
    QList<WebDavEntry> entries;
    try {
        entries = WebDav::parse(body, folder);
    } catch (const WebDavException& error) {
        if (error.error() != WebDavError::notWebDav) {
            std::abort();
        }
        return 0;
    }
    bool filesStarted = false;
    for (const WebDavEntry& entry : entries) {
        if (entry.uri.scheme() != folder.scheme() || entry.uri.host() != folder.host() ||
            portOf(entry.uri) != portOf(folder) || !entry.uri.userInfo().isEmpty()) {
            std::abort();
        }
        if (entry.isDir && !entry.uri.path().endsWith(u'/')) {
            std::abort();
        }
        QString path = entry.uri.path(QUrl::FullyDecoded);
        if (path.endsWith(u'/')) {
            path.chop(1);
        }
        if (path == QStringLiteral("/dav/Films HD")) {
            std::abort();
        }
        // Folders come first.
        if (entry.isDir && filesStarted) {
            std::abort();
        }
        filesStarted = filesStarted || !entry.isDir;
    }
    return 0;
}
