/*
 * The QML-facing front of the thumbnail cache: addresses come from the image provider's own
 * encoding, so both sides agree on it, and cache lookups go to ThumbnailCache.
 */
#include "app/library/thumbnails/thumbnail_images.h"

#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_image_provider.h"

#include <QQmlEngine>

ThumbnailImages& ThumbnailImages::instance() {
    static ThumbnailImages* images = new ThumbnailImages();
    return *images;
}

ThumbnailImages* ThumbnailImages::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(jsEngine);
    if (qmlEngine) {
        installOn(*qmlEngine);
    }
    ThumbnailImages* images = &instance();
    // The static pointer in instance() outlives any engine, so no engine may delete the object.
    QQmlEngine::setObjectOwnership(images, QQmlEngine::CppOwnership);
    return images;
}

void ThumbnailImages::installOn(QQmlEngine& engine) {
    const QString id = QLatin1String(ThumbnailImageProvider::kProviderId);
    // Asking first keeps a repeated call from replacing a provider already in use.
    if (!engine.imageProvider(id)) {
        engine.addImageProvider(id, new ThumbnailImageProvider());
    }
}

QUrl ThumbnailImages::sourceFor(const QString& key) {
    return ThumbnailImageProvider::sourceFor(key);
}

bool ThumbnailImages::touch(const QString& key) {
    return ThumbnailCache::peek(key).has_value();
}
