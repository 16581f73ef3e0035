#pragma once

// The texture of one decoded thumbnail. Unlike Qt's default factory it never puts the picture
// into the scene graph's shared atlas: the rounding shader samples the picture's own texture,
// and an atlas texture taken out for a shader can stay blank until the next change of the item.
// Made (and the picture decoded) on the image reader's thread; textures are created on the
// render thread.
//
// Once its texture is made the decoded picture is let go, since the texture holds the pixels (a
// screenful of tiles held every picture twice); the JPEG bytes, shared with the thumbnail cache,
// stay, so that a texture asked for again (a scene graph made anew) or the picture itself is
// decoded from them.

#include <QByteArray>
#include <QImage>
#include <QQuickTextureFactory>
#include <QSize>

#include <mutex>

class ThumbnailTexture : public QQuickTextureFactory {
public:
    // The picture of the bytes at most as large as the requested size (none: as it is), or
    // nullptr when the bytes are no picture.
    static ThumbnailTexture* decode(QByteArray bytes, QSize requestedSize);

    QSGTexture* createTexture(QQuickWindow* window) const override;
    QSize textureSize() const override;
    int textureByteCount() const override;
    QImage image() const override;

private:
    ThumbnailTexture(QByteArray bytes, QSize requestedSize, QImage image);

    static QImage decoded(const QByteArray& bytes, QSize requestedSize);

    const QByteArray m_bytes;
    const QSize m_requestedSize;
    const QSize m_size;
    const int m_byteCount;

    mutable std::mutex m_mutex;
    // Until the first texture is made; guarded by m_mutex.
    mutable QImage m_image;
};
