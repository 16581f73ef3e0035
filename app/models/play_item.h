#pragma once

// The unit of playback every list, player and service passes around: a library video or song, a
// file opened from outside, a network stream, a DLNA or WebDAV entry. Immutable once built and
// cheap to copy; it carries nothing of a player's own state. Items are told apart by `id`.

#include "app/models/media_asset.h"

#include <QMap>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// The named options of PlayItem::network (outside the class so it can be a default argument).
struct PlayItemNetworkOptions {
    std::chrono::milliseconds duration{0};
    QMap<QString, QString> headers;
    bool isAudio = false;
    std::optional<QUrl> subtitle;
};

class PlayItem {
public:
    // Request headers of an address, by name.
    using Headers = QMap<QString, QString>;
    using NetworkOptions = PlayItemNetworkOptions;

    // A library item for the asset.
    static PlayItem asset(MediaAssetPtr asset);

    // An item for an address; without a title the name comes from the address, while an empty
    // given title stays empty. Header entries that could inject further headers into a request
    // (a CR, LF or NUL in the name or value) or that have an empty name are dropped.
    static PlayItem network(const QUrl& uri, std::optional<QString> title = std::nullopt,
                            NetworkOptions options = {});

    // The last non-empty segment of the address's path, percent-decoded after splitting (so an
    // encoded slash stays inside its segment), else the host when it is non-empty, else none.
    static std::optional<QString> nameFromUrl(const QUrl& uri);

    // The one text form of an address used as an identifier everywhere.
    static QString idOf(const QUrl& uri);

    const QString& id() const { return m_id; }
    const std::optional<QString>& title() const { return m_title; }
    const MediaAssetPtr& asset() const { return m_asset; }
    const std::optional<QUrl>& uri() const { return m_uri; }
    std::chrono::milliseconds duration() const { return m_duration; }
    bool isAudio() const { return m_isAudio; }
    const std::optional<QUrl>& subtitle() const { return m_subtitle; }
    const Headers& headers() const { return m_headers; }

    // True when the item has an address whose scheme is neither "content" nor "file".
    bool isRemote() const;

private:
    PlayItem() = default;

    QString m_id;
    std::optional<QString> m_title;
    MediaAssetPtr m_asset;
    std::optional<QUrl> m_uri;
    std::chrono::milliseconds m_duration{0};
    bool m_isAudio = false;
    std::optional<QUrl> m_subtitle;
    Headers m_headers;
};
