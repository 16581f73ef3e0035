/*
 * Gives QML one shared object for cover addresses and passes on the cache's revision and its
 * change signal.
 */
#include "app/music/music_art.h"

#include "app/music/music_art_cache.h"
#include "app/music/music_art_image_provider.h"

#include <QQmlEngine>

MusicArt::MusicArt() {
    connect(&MusicArtCache::instance(), &MusicArtCache::revisionChanged, this,
            &MusicArt::revisionChanged);
}

MusicArt& MusicArt::instance() {
    // Created on first use and never deleted.
    static MusicArt* art = new MusicArt();
    return *art;
}

MusicArt* MusicArt::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(jsEngine);
    const QString id = QLatin1String(MusicArtImageProvider::kProviderId);
    // An engine that already has the provider keeps it; a new one passes to the engine's
    // ownership.
    if (qmlEngine && !qmlEngine->imageProvider(id)) {
        qmlEngine->addImageProvider(id, new MusicArtImageProvider());
    }
    MusicArt* art = &instance();
    // Stops the engine from deleting the shared static object.
    QQmlEngine::setObjectOwnership(art, QQmlEngine::CppOwnership);
    return art;
}

int MusicArt::revision() const {
    return MusicArtCache::instance().revision();
}

QUrl MusicArt::sourceFor(const QString& songId, int size, int revision, int corner) {
    return MusicArtImageProvider::sourceFor(songId, size, revision, corner);
}
