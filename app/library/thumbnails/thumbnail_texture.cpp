/*
 * Decodes a thumbnail up front, hands that picture to the first texture and decodes the kept bytes
 * again for later callers. The lock covers only the picture, the one field that changes after
 * construction. Each decode goes through the same function with the same requested size, so a
 * repeat matches the size first reported.
 */
#include "app/library/thumbnails/thumbnail_texture.h"

#include <QQuickWindow>

#include <utility>

ThumbnailTexture* ThumbnailTexture::decode(QByteArray bytes, QSize requestedSize) {
    QImage image = decoded(bytes, requestedSize);
    if (image.isNull()) {
        return nullptr;
    }
    return new ThumbnailTexture(std::move(bytes), requestedSize, std::move(image));
}

// The size and byte count are read from the image before the last initialiser moves it away; this
// rests on m_image being declared last.
ThumbnailTexture::ThumbnailTexture(QByteArray bytes, QSize requestedSize, QImage image)
    : m_bytes(std::move(bytes)), m_requestedSize(requestedSize), m_size(image.size()),
      m_byteCount(static_cast<int>(image.sizeInBytes())), m_image(std::move(image)) {}

QImage ThumbnailTexture::decoded(const QByteArray& bytes, QSize requestedSize) {
    QImage image;
    image.loadFromData(bytes, "JPEG");
    if (image.isNull()) {
        // Not a JPEG after all: let Qt guess the format.
        image.loadFromData(bytes);
    }
    // The result covers the requested size, so one side may stay longer: 1600x900 asked for at
    // 320x320 becomes about 568x320.
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty() &&
        (image.width() > requestedSize.width() || image.height() > requestedSize.height())) {
        image =
            image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    return image;
}

QSGTexture* ThumbnailTexture::createTexture(QQuickWindow* window) const {
    QImage picture;
    {
        std::lock_guard lock(m_mutex);
        picture = std::exchange(m_image, QImage());
    }
    if (picture.isNull()) {
        picture = decoded(m_bytes, m_requestedSize);
    }
    return window->createTextureFromImage(picture);
}

QSize ThumbnailTexture::textureSize() const {
    return m_size;
}

int ThumbnailTexture::textureByteCount() const {
    return m_byteCount;
}

QImage ThumbnailTexture::image() const {
    {
        // The copy shares its pixels; a picture decoded below is not kept.
        std::lock_guard lock(m_mutex);
        if (!m_image.isNull()) {
            return m_image;
        }
    }
    return decoded(m_bytes, m_requestedSize);
}
