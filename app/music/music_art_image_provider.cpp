/*
 * Writes and reads the cover addresses, turns each image request into a job with its response, and
 * rounds decoded pictures. sourceFor() and the pair songOf() and cornerOf() must agree on the
 * order of the parts: song, size, revision, then an optional corner.
 */
#include "app/music/music_art_image_provider.h"

#include "app/music/music_art_response.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>

QUrl MusicArtImageProvider::sourceFor(const QString& songId, int size, int revision, int corner) {
    if (songId.isEmpty()) {
        return {};
    }
    // Paths hold "/", ":" and "%", which image addresses would reinterpret: the id travels as
    // unpadded base64url.
    const QString encoded = QString::fromLatin1(
        songId.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QString address = QStringLiteral("image://") + QLatin1String(kProviderId) + u'/' + encoded +
                      u'/' + QString::number(size) + u'/' + QString::number(revision);
    if (corner > 0) {
        address += u'/' + QString::number(std::min(corner, kCircle));
    }
    return QUrl(address);
}

std::optional<std::pair<QString, int>> MusicArtImageProvider::songOf(const QString& id) {
    const QStringList parts = id.split(u'/');
    if (parts.size() != 3 && parts.size() != 4) {
        return std::nullopt;
    }
    // Decoding stops with an error at a character outside the alphabet instead of skipping it, so
    // a damaged id gives no song.
    auto decoded = QByteArray::fromBase64Encoding(parts[0].toLatin1(),
                                                  QByteArray::Base64UrlEncoding |
                                                      QByteArray::AbortOnBase64DecodingErrors);
    bool isNumber = false;
    const int size = parts[1].toInt(&isNumber);
    if (!decoded || !isNumber || size <= 0) {
        return std::nullopt;
    }
    return std::pair{QString::fromUtf8(*decoded), size};
}

int MusicArtImageProvider::cornerOf(const QString& id) {
    const QStringList parts = id.split(u'/');
    // A fourth part that is no number reads as 0, which means square.
    return parts.size() == 4 ? std::clamp(parts[3].toInt(), 0, kCircle) : 0;
}

QImage MusicArtImageProvider::rounded(const QImage& picture, int corner) {
    if (corner <= 0 || picture.isNull()) {
        return picture;
    }
    const int side = std::min(picture.width(), picture.height());
    // For a picture of 400 by 300 the side is 300 and the square starts at x 50, y 0.
    const QRect square((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With side 300, corner 100 gives a radius of 30 and corner 500 gives 150, half the side and
    // so a circle.
    const qreal radius = side * std::min(corner, kCircle) / 1000.0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setPen(Qt::NoPen);
    // The copy starts at the square's own top left, which lines the brush up with the shape drawn
    // at 0, 0.
    painter.setBrush(QBrush(picture.copy(square)));
    painter.drawPath(shape);
    return out;
}

QQuickImageResponse* MusicArtImageProvider::requestImageResponse(const QString& id,
                                                                 const QSize& requestedSize) {
    // The size comes from the address, since it is part of the cache key.
    Q_UNUSED(requestedSize);
    auto job = std::make_shared<MusicArtJob>();
    // An address that cannot be read leaves the job's defaults, and a response is still returned.
    if (const auto song = songOf(id)) {
        job->songId = song->first;
        job->size = song->second;
        job->corner = cornerOf(id);
    }
    return new MusicArtResponse(std::move(job));
}
