#pragma once

// How QML shows the cached thumbnails: VideoThumbnail.qml binds its image to sourceFor(key), an
// "image://vexalune-thumbnail/..." address served by ThumbnailImageProvider, which asks
// ThumbnailCache off the scroll: a picture already cached is decoded on the image reader's
// thread, a missing one is loaded through ThumbnailRequests. Rows remember their asset here
// while they are shown, so the provider can find the asset of a key.
//
// Owns: the key → asset registry (weak references, pruned as it grows). One instance; the QML
// singleton is the same object, and creating it installs the provider on the engine. UI thread.

#include "app/models/media_asset.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class ThumbnailImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The image provider's name in image addresses.
    static constexpr const char* kProviderId = "vexalune-thumbnail";

    static ThumbnailImages& instance();
    static ThumbnailImages* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Installs the provider on the engine unless it has one.
    static void installOn(QQmlEngine& engine);

    // The image address of a cache key ("" for an empty key).
    Q_INVOKABLE static QUrl sourceFor(const QString& key);
    // The key of an address made by sourceFor, or none.
    static std::optional<QString> keyOf(const QString& providerId);

    // Peeks the cache: true when the picture is there (it becomes the most recently used). A
    // view calls it when it starts showing a video, to show a cached picture without a fade.
    Q_INVOKABLE static bool touch(const QString& key);

    // Remembers the asset under its cache key; the asset of a key, or null.
    static void remember(const MediaAssetPtr& asset);
    static MediaAssetPtr assetFor(const QString& key);

private:
    ThumbnailImages() = default;
};
