/*
 * Gives QML image addresses for cache keys and keeps a registry from key to asset beside them.
 * sourceFor packs a key into an address and keyOf unpacks it again; remember fills the registry
 * and assetFor reads it. The registry holds weak references, so an asset is found only while
 * something else keeps it alive.
 */
#include "app/library/thumbnail_images.h"

#include "app/library/thumbnail_cache.h"
#include "app/library/thumbnail_image_provider.h"

#include <QHash>
#include <QQmlEngine>

#include <memory>

namespace {
struct Registry {
    QHash<QString, std::weak_ptr<const MediaAsset>> assets;
    // Expired entries are dropped whenever the registry has doubled since the last pruning.
    qsizetype pruneAt = 1024;
};

Registry& registry() {
    static Registry r;
    return r;
}

const QString& prefix() {
    static const QString p = QStringLiteral("image://") +
                             QLatin1String(ThumbnailImages::kProviderId) + QStringLiteral("/");
    return p;
}
} // namespace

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
    // Without this the QML engine would delete the object along with itself, leaving instance()
    // with a dangling pointer.
    QQmlEngine::setObjectOwnership(images, QQmlEngine::CppOwnership);
    return images;
}

void ThumbnailImages::installOn(QQmlEngine& engine) {
    const QString id = QLatin1String(kProviderId);
    if (!engine.imageProvider(id)) {
        // The engine takes ownership of the provider, so each engine needs its own.
        engine.addImageProvider(id, new ThumbnailImageProvider());
    }
}

QUrl ThumbnailImages::sourceFor(const QString& key) {
    if (key.isEmpty()) {
        return {};
    }
    // Paths hold "/", ":" and "%", which image addresses would reinterpret: the key travels as
    // unpadded base64url.
    return QUrl(prefix() + QString::fromLatin1(key.toUtf8().toBase64(
                               QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}

// Takes only the part after the prefix: a whole address contains ":", which is outside the
// base64url alphabet, and gives none.
std::optional<QString> ThumbnailImages::keyOf(const QString& providerId) {
    auto decoded = QByteArray::fromBase64Encoding(providerId.toLatin1(),
                                                  QByteArray::Base64UrlEncoding |
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return QString::fromUtf8(*decoded);
}

bool ThumbnailImages::touch(const QString& key) {
    return ThumbnailCache::peek(key).has_value();
}

void ThumbnailImages::remember(const MediaAssetPtr& asset) {
    if (!asset) {
        return;
    }
    Registry& r = registry();
    r.assets.insert(ThumbnailCache::keyFor(*asset), asset);
    // With 700 of 1024 entries still alive the next pruning waits for 1400; with 300 alive the
    // floor of 1024 applies.
    if (r.assets.size() >= r.pruneAt) {
        r.assets.removeIf([](const auto& entry) { return entry.value().expired(); });
        r.pruneAt = std::max<qsizetype>(1024, r.assets.size() * 2);
    }
}

MediaAssetPtr ThumbnailImages::assetFor(const QString& key) {
    // An unknown key gives an empty weak pointer, so it yields null just as an expired asset does.
    return registry().assets.value(key).lock();
}
