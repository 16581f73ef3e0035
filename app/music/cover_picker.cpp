/*
 * Turns a picked picture file into cover bytes, with each limit checked before the costly step it
 * guards. pick waits for the user's choice and hands the path to a worker, where fromFile bounds
 * the reading and fromBytes judges the header, then either returns the bytes as they are or
 * decodes, shrinks and re-encodes them. The worker functions report failure as none, which pick
 * turns into an exception to keep it apart from a cancelled choice.
 */
#include "app/music/cover_picker.h"

#include "app/library/scan/desktop_media.h"
#include "app/music/id3.h"
#include "app/music/music_logging.h"

#include <qcoro/qcorofuture.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

QCoro::Task<std::optional<QByteArray>> CoverPicker::pick() {
    auto picking = DesktopMedia::pickFile();
    const std::optional<QString> path = co_await picking;
    if (!path) {
        co_return std::nullopt;
    }
    QFuture<std::optional<QByteArray>> making = QtConcurrent::run(&CoverPicker::fromFile, *path);
    std::optional<QByteArray> cover = co_await making;
    if (!cover) {
        throw Unusable();
    }
    co_return cover;
}

std::optional<QByteArray> CoverPicker::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcMusic) << "a cover file cannot be opened:" << path;
        return std::nullopt;
    }
    // The size of what was opened, not of what the name pointed to a moment before.
    if (file.size() > kMostFileBytes) {
        qCDebug(lcMusic) << "a cover file is too large:" << file.size();
        return std::nullopt;
    }
    // Asks for one byte beyond the limit, so a file that grew after the size check shows itself,
    // while one of exactly 32 MiB still passes.
    const QByteArray bytes = file.read(kMostFileBytes + 1);
    if (bytes.size() > kMostFileBytes) {
        return std::nullopt;
    }
    return fromBytes(bytes);
}

std::optional<QByteArray> CoverPicker::fromBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header alone: no frame is decoded yet.
    const QSize size = reader.size();
    // A format whose header does not tell the size is refused as well, since the limits below
    // depend on it.
    if (!reader.canRead() || !size.isValid() || size.isEmpty()) {
        return std::nullopt;
    }
    // Comes before the pixel limits, so a picture passed through keeps its dimensions even when a
    // side is longer than kLongestSide.
    if (Id3::imageMime(bytes) && bytes.size() <= kPassThroughBytes) {
        return bytes;
    }
    // Counts four bytes per pixel at the original size, before any scaling: 6000 × 5000 makes
    // 120,000,000 bytes and passes, 8000 × 5000 makes 160,000,000 and does not. Widening first
    // keeps the product from overflowing int.
    if (qint64(size.width()) * size.height() * 4 > kMostDecodedBytes) {
        qCDebug(lcMusic) << "a cover picture is too large to decode:" << size;
        return std::nullopt;
    }
    const int longest = std::max(size.width(), size.height());
    if (longest > kLongestSide) {
        // 4000 × 3000 becomes 1000 × 750. For 5000 × 1 the short side would round to 0, an empty
        // size, so it is held at 1.
        const double scale = double(kLongestSide) / longest;
        const QSize fitted =
            size.width() >= size.height()
                ? QSize(kLongestSide, std::max(1, int(std::lround(size.height() * scale))))
                : QSize(std::max(1, int(std::lround(size.width() * scale))), kLongestSide);
        // Has to be set before read() to take effect; smaller pictures are never enlarged.
        reader.setScaledSize(fitted);
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qCDebug(lcMusic) << "a cover picture does not decode:" << reader.errorString();
        return std::nullopt;
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG") || png.isEmpty()) {
        return std::nullopt;
    }
    return png;
}
