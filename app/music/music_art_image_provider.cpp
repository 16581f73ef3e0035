#include "app/music/music_art_image_provider.h"

#include "app/music/music_art_response.h"

#include <QStringList>

QUrl MusicArtImageProvider::sourceFor(const QString& songId, int size, int revision) {
    if (songId.isEmpty()) {
        return {};
    }
    // Paths hold "/", ":" and "%", which image addresses would reinterpret: the id travels as
    // unpadded base64url.
    const QString encoded = QString::fromLatin1(
        songId.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return QUrl(QStringLiteral("image://") + QLatin1String(kProviderId) + u'/' + encoded + u'/' +
                QString::number(size) + u'/' + QString::number(revision));
}

std::optional<std::pair<QString, int>> MusicArtImageProvider::songOf(const QString& id) {
    const QStringList parts = id.split(u'/');
    if (parts.size() != 3) {
        return std::nullopt;
    }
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

QQuickImageResponse* MusicArtImageProvider::requestImageResponse(const QString& id,
                                                                 const QSize& requestedSize) {
    Q_UNUSED(requestedSize);
    auto job = std::make_shared<MusicArtJob>();
    if (const auto song = songOf(id)) {
        job->songId = song->first;
        job->size = song->second;
    }
    return new MusicArtResponse(std::move(job));
}
