#include "app/library/thumbnails/thumbnail_texture.h"

#include <QQuickWindow>

ThumbnailTexture::ThumbnailTexture(QImage image) : m_image(std::move(image)) {}

QSGTexture* ThumbnailTexture::createTexture(QQuickWindow* window) const {
    return window->createTextureFromImage(m_image);
}

QSize ThumbnailTexture::textureSize() const {
    return m_image.size();
}

int ThumbnailTexture::textureByteCount() const {
    return static_cast<int>(m_image.sizeInBytes());
}

QImage ThumbnailTexture::image() const {
    return m_image;
}
