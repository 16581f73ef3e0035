#pragma once

// The texture of one decoded thumbnail. Unlike Qt's default factory it never puts the picture
// into the scene graph's shared atlas: the rounding shader samples the picture's own texture,
// and an atlas texture taken out for a shader can stay blank until the next change of the item.
// Made on the image reader's thread; textures are created on the render thread.

#include <QImage>
#include <QQuickTextureFactory>

class ThumbnailTexture : public QQuickTextureFactory {
public:
    explicit ThumbnailTexture(QImage image);

    QSGTexture* createTexture(QQuickWindow* window) const override;
    QSize textureSize() const override;
    int textureByteCount() const override;
    QImage image() const override;

private:
    QImage m_image;
};
