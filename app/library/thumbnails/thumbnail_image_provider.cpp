/*
 * Converts between cache keys and image addresses, and opens a response for each image request. A
 * request carries only the address's id part, which is decoded into the job's key before the
 * response takes the job over.
 */
#include "app/library/thumbnails/thumbnail_image_provider.h"

#include "app/library/thumbnails/thumbnail_response.h"

// The key "a:12" becomes the id "YToxMg", its two trailing "=" left off.
QUrl ThumbnailImageProvider::sourceFor(const QString& key) {
    if (key.isEmpty()) {
        return {};
    }
    static const QString prefix =
        QStringLiteral("image://") + QLatin1String(kProviderId) + QStringLiteral("/");
    // Paths hold "/", ":" and "%", which image addresses would reinterpret: the key travels as
    // unpadded base64url.
    return QUrl(prefix + QString::fromLatin1(key.toUtf8().toBase64(
                             QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}

std::optional<QString> ThumbnailImageProvider::keyOf(const QString& id) {
    auto decoded = QByteArray::fromBase64Encoding(
        id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return QString::fromUtf8(*decoded);
}

QQuickImageResponse* ThumbnailImageProvider::requestImageResponse(const QString& id,
                                                                  const QSize& requestedSize) {
    auto job = std::make_shared<ThumbnailJob>();
    // An undecodable id falls back to an empty key, so the caller gets a response and not a null
    // pointer.
    job->key = keyOf(id).value_or(QString());
    job->requestedSize = requestedSize;
    return new ThumbnailResponse(std::move(job));
}
