/*
 * Builds playback items from either a library asset or an address, and derives the identifier,
 * name and headers an address needs. An asset item has no address and an address item has no
 * asset, which is what isRemote relies on to tell library items apart.
 */
#include "app/models/play_item.h"

#include <QStringList>

namespace {
bool isSafeHeaderText(const QString& text) {
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == QChar(0)) {
            return false;
        }
    }
    return true;
}

PlayItem::Headers safeHeaders(const PlayItem::Headers& headers) {
    PlayItem::Headers kept;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // One forbidden character drops the whole entry; nothing is stripped or escaped, so a kept
        // header is exactly what the caller gave.
        if (!it.key().isEmpty() && isSafeHeaderText(it.key()) && isSafeHeaderText(it.value())) {
            kept.insert(it.key(), it.value());
        }
    }
    return kept;
}
} // namespace

PlayItem PlayItem::asset(MediaAssetPtr asset) {
    PlayItem item;
    item.m_id = asset->id;
    if (asset->title && !asset->title->isEmpty()) {
        item.m_title = asset->title;
    }
    item.m_duration = std::chrono::seconds(asset->durationSeconds);
    item.m_isAudio = asset->kind == MediaKind::Audio;
    // Moved last, since the lines above still read through the pointer.
    item.m_asset = std::move(asset);
    return item;
}

PlayItem PlayItem::network(const QUrl& uri, std::optional<QString> title, NetworkOptions options) {
    PlayItem item;
    item.m_uri = uri;
    // The identifier depends on the address alone, so two items for one address are the same item
    // even with different titles or headers.
    item.m_id = idOf(uri);
    item.m_title = title ? std::move(title) : nameFromUrl(uri);
    item.m_duration = options.duration;
    item.m_headers = safeHeaders(options.headers);
    item.m_isAudio = options.isAudio;
    item.m_subtitle = std::move(options.subtitle);
    return item;
}

std::optional<QString> PlayItem::nameFromUrl(const QUrl& uri) {
    // Split while still encoded: "/a%2Fb.mp4" is one segment and becomes "a/b.mp4", and the
    // skipped empty parts let "/music/" give "music".
    const QStringList segments = uri.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    if (!segments.isEmpty()) {
        return QUrl::fromPercentEncoding(segments.last().toUtf8());
    }
    const QString host = uri.host();
    if (!host.isEmpty()) {
        return host;
    }
    return std::nullopt;
}

QString PlayItem::idOf(const QUrl& uri) {
    return uri.toString(QUrl::FullyEncoded);
}

bool PlayItem::isRemote() const {
    if (!m_uri) {
        return false;
    }
    const QString scheme = m_uri->scheme().toLower();
    // An address without a scheme also counts as remote.
    return scheme != u"content" && scheme != u"file";
}
