#pragma once

// How QML shows the cached thumbnails: VideoThumbnail.qml binds its image to sourceFor(key), an
// "image://vexalune-thumbnail/..." address served by ThumbnailImageProvider, which asks
// ThumbnailCache off the scroll: a picture already cached is decoded on the image reader's
// thread, a missing one is loaded through ThumbnailRequests.
//
// Owns nothing. One instance; the QML singleton is the same object, and creating it installs the
// provider on the engine. UI thread.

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
    static ThumbnailImages& instance();
    static ThumbnailImages* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Installs the provider on the engine unless it has one.
    static void installOn(QQmlEngine& engine);

    // The image address of a cache key ("" for an empty key).
    Q_INVOKABLE static QUrl sourceFor(const QString& key);

    // Peeks the cache: true when the picture is there (it becomes the most recently used). A
    // view calls it when it starts showing a video, to show a cached picture without a fade.
    Q_INVOKABLE static bool touch(const QString& key);

private:
    ThumbnailImages() = default;
};
