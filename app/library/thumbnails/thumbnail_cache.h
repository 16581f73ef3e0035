#pragma once

// The still pictures of the library's videos for the life of the process, shared by every tile,
// list row and the player's opening picture, so each picture is fetched once.
//
// Owns (static, for the process): the finished pictures, at most kCapacity of them in order from
// least to most recently stored or peeked, and the one load in flight per key, shared by every
// caller of that key. Pictures stay encoded (JPEG bytes as the source gave them). Nothing is
// persisted, nothing expires, only eviction removes a picture.
//
// Thread affinity: the UI thread only (the maps have no lock).

#include "app/models/media_asset.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <optional>

class ThumbnailSource;

class ThumbnailCache {
public:
    ThumbnailCache() = delete;

    using Picture = std::optional<QByteArray>;

    // Pictures kept (a count of pictures, not of bytes).
    static constexpr int kCapacity = 300;
    // The size every picture is asked for.
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 225;

    // The asset's id, ":", and its modification time in whole seconds since the epoch (the word
    // null when it has none), so a file changed on disk gets a new key.
    static QString keyFor(const MediaAsset& asset);

    // The picture under the key, which becomes the most recently used; none (and no change)
    // when there is none.
    static Picture peek(const QString& key);
    static Picture peekFor(const MediaAsset& asset) { return peek(keyFor(asset)); }

    // The picture of the asset from the source. Every caller of one key while its load is in
    // flight shares that one request. A picture is stored (evicting the least recently used one
    // beyond kCapacity); none (or an empty answer) is not stored, so the next load asks again.
    // Never fails: a failing source gives none.
    static QCoro::Task<Picture> load(MediaAssetPtr asset);

    // Pictures held, and loads in flight.
    static int size();
    static int pendingCount();

    // The source used from now on (not owned); nullptr restores the application's source.
    static void setSource(ThumbnailSource* source);

    // ---- test seams ----
    // Forgets every picture and every pending entry (loads still running store nothing).
    static void resetForTesting();
    // The keys held, least recently used first.
    static QStringList keysForTesting();
};
