/*
 * Turns an image address's id back into a cache key and starts a response for it; an undecodable
 * id becomes an empty key, so a response is still returned.
 */
#include "app/library/thumbnail_image_provider.h"

#include "app/library/thumbnail_images.h"
#include "app/library/thumbnail_response.h"

QQuickImageResponse* ThumbnailImageProvider::requestImageResponse(const QString& id,
                                                                  const QSize& requestedSize) {
    auto job = std::make_shared<ThumbnailJob>();
    job->key = ThumbnailImages::keyOf(id).value_or(QString());
    job->requestedSize = requestedSize;
    return new ThumbnailResponse(std::move(job));
}
