// Reading PROPFIND multistatus bodies: the pure half of WebDav, kept apart from the network half
// so the fuzz target builds it alone.

#include "app/models/play_item.h"
#include "app/network/text_trim.h"
#include "app/network/web_dav.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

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

// A "response" element whose end has not been read yet.
struct OpenResponse {
    int depth = 0;
    qsizetype slot = 0;
    Capture href;
    Capture displayName;
    Capture contentLength;
    bool collection = false;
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
    // Qt's reader resolves no external entities and caps entity expansion, so a hostile body
    // can neither read files nor blow up: it ends in an error, which is notWebDav.
    QXmlStreamReader xml(body);
    std::vector<OpenResponse> open;
    std::vector<std::optional<WebDavEntry>> slots;
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.name();
            for (OpenResponse& response : open) {
                if (name == u"collection") {
                    response.collection = true;
                } else if (name == u"href" && depth == response.depth + 1 &&
                           !response.href.started) {
                    response.href.start(depth);
                } else if (name == u"displayname" && !response.displayName.started) {
                    response.displayName.start(depth);
                } else if (name == u"getcontentlength" && !response.contentLength.started) {
                    response.contentLength.start(depth);
                }
            }
            if (name == u"response") {
                open.push_back(OpenResponse{depth, qsizetype(slots.size()), {}, {}, {}, false});
                slots.emplace_back();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            for (OpenResponse& response : open) {
                for (Capture* capture :
                     {&response.href, &response.displayName, &response.contentLength}) {
                    if (capture->depth == depth) {
                        capture->depth = -1;
                    }
                }
            }
            if (!open.empty() && open.back().depth == depth) {
                slots[std::size_t(open.back().slot)] = entryOf(open.back(), folder, folderPath);
                open.pop_back();
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            for (OpenResponse& response : open) {
                for (Capture* capture :
                     {&response.href, &response.displayName, &response.contentLength}) {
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
    QList<WebDavEntry> entries;
    for (std::optional<WebDavEntry>& slot : slots) {
        if (slot) {
            entries.append(std::move(*slot));
        }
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
