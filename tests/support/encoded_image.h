#pragma once

// A picture encoded as a file of the given format ("JPEG", "PNG"; quality as QImage::save).

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace testing_support {

inline QByteArray encodedImage(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

} // namespace testing_support
