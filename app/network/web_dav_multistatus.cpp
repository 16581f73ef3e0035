// Reading PROPFIND multistatus bodies: the pure half of WebDav, kept apart from the network half
// so the fuzz target builds it alone.

#include "app/models/play_item.h"
#include "app/network/text_trim.h"
#include "app/network/web_dav.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The text content of one element, gathered from its start tag to its end tag.
struct Capture {
    int depth = -1; // of the element while it is being read
    bool started = false;
    QString text;

    bool active() const { return depth >= 0; }
    void start(int elementDepth) {
        started = true;
        depth = elementDepth;
    }
};

// A multistatus is six elements deep (multistatus, response, propstat, prop, resourcetype,
// collection); servers add a few of their own. A deeper body is not one.
constexpr int kMaxDepth = 64;

// The "response" element whose end has not been read yet.
struct OpenResponse {
    int depth = 0;
    Capture href;
    Capture displayName;
    Capture contentLength;
    bool collection = false;

    std::array<Capture*, 3> captures() { return {&href, &displayName, &contentLength}; }
};

QString withoutTrailingSlash(QString path) {
    if (path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

int defaultPort(const QString& scheme) {
    return scheme == u"https" ? 443 : 80;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const QString scheme = a.scheme().toLower();
    return scheme == b.scheme().toLower() && a.host().toLower() == b.host().toLower() &&
           a.port(defaultPort(scheme)) == b.port(defaultPort(scheme));
}

std::optional<WebDavEntry> entryOf(const OpenResponse& response, const QUrl& folder,
                                   const QString& folderPath) {
    const QString href = trimText(response.href.text);
    if (href.isEmpty()) {
        return std::nullopt;
    }
    const QUrl reference(href);
    if (!reference.isValid()) {
        return std::nullopt;
    }
    QUrl uri = folder.resolved(reference);
    // Entries are listed and played with the server's password: nothing may lead elsewhere.
    if (!uri.isValid() || !sameOrigin(uri, folder)) {
        return std::nullopt;
    }
    uri.setUserInfo(QString());
    if (withoutTrailingSlash(uri.path(QUrl::FullyDecoded)) == folderPath) {
        return std::nullopt;
    }
    WebDavEntry entry;
    entry.isDir = response.collection;
    const QString displayName = trimText(response.displayName.text);
    entry.name =
        !displayName.isEmpty() ? displayName : PlayItem::nameFromUrl(uri).value_or(uri.host());
    const QString path = uri.path(QUrl::FullyEncoded);
    if (entry.isDir && !path.endsWith(u'/')) {
        uri.setPath(path + u'/', QUrl::TolerantMode);
    }
    entry.uri = std::move(uri);
    bool isNumber = false;
    const qint64 size = trimText(response.contentLength.text).toLongLong(&isNumber);
    if (isNumber) {
        entry.size = size;
    }
    return entry;
}

} // namespace

QList<WebDavEntry> WebDav::parse(const QString& body, const QUrl& folder) {
    const QString folderPath = withoutTrailingSlash(folder.path(QUrl::FullyDecoded));
    // Qt's reader resolves no external entities; a DTD is refused below, so no entity is ever
    // expanded. Every way a body fails to read is notWebDav.
    QXmlStreamReader xml(body);
    // One response at a time: a response inside a response is no multistatus, and reading
    // nested ones would cost each element a pass over all the open ones.
    std::optional<OpenResponse> open;
    QList<WebDavEntry> entries;
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // No server sends one; its entities could be referenced without end.
            throw WebDavException(WebDavError::notWebDav);
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxDepth) {
                throw WebDavException(WebDavError::notWebDav);
            }
            const QStringView name = xml.name();
            if (name == u"response") {
                if (open) {
                    throw WebDavException(WebDavError::notWebDav);
                }
                open = OpenResponse{depth, {}, {}, {}, false};
            } else if (!open) {
                break;
            } else if (name == u"collection") {
                open->collection = true;
            } else if (name == u"href" && depth == open->depth + 1 && !open->href.started) {
                open->href.start(depth);
            } else if (name == u"displayname" && !open->displayName.started) {
                open->displayName.start(depth);
            } else if (name == u"getcontentlength" && !open->contentLength.started) {
                open->contentLength.start(depth);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (open) {
                for (Capture* capture : open->captures()) {
                    if (capture->depth == depth) {
                        capture->depth = -1;
                    }
                }
                if (open->depth == depth) {
                    if (std::optional<WebDavEntry> entry = entryOf(*open, folder, folderPath)) {
                        entries.append(std::move(*entry));
                    }
                    open.reset();
                }
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (open) {
                for (Capture* capture : open->captures()) {
                    if (capture->active()) {
                        capture->text += xml.text();
                    }
                }
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        throw WebDavException(WebDavError::notWebDav);
    }
    // Folders first, then by name ignoring case; equal names keep the server's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WebDavEntry& a, const WebDavEntry& b) {
                         if (a.isDir != b.isDir) {
                             return a.isDir;
                         }
                         return a.name.toLower() < b.name.toLower();
                     });
    return entries;
}
