#pragma once

// A picture for the tag benchmarks' covers: a JPEG of random pixels (noise does not compress),
// the same for every run, of at least the given size.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>

namespace bench {

inline QByteArray noisyJpeg(qsizetype atLeast) {
    QRandomGenerator random(7);
    for (int side = 300;; side += 20) {
        QImage image(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < side; ++x) {
                line[x] = random.generate() | 0xFF000000u;
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 80);
        if (bytes.size() >= atLeast) {
            return bytes;
        }
    }
}

} // namespace bench
