/*
 * Translates the handler's values into MPRIS names and D-Bus types without keeping any state, so
 * equal input gives equal output. The metadata map takes its track id from trackPath, so a path
 * handed back by a client can be compared with trackPath of the current item.
 */
#include "app/player/mpris_metadata.h"

#include <QCryptographicHash>
#include <QDBusObjectPath>
#include <QStringList>

#include <chrono>

namespace mpris {

QString trackPath(const std::optional<NowPlayingItem>& item) {
    if (!item) {
        return QString::fromLatin1(kNoTrack);
    }
    // The 20-byte SHA-1 gives 40 hex digits, all allowed in an object path; the first 32 are kept.
    const QByteArray digest =
        QCryptographicHash::hash(item->id.toUtf8(), QCryptographicHash::Sha1).toHex().left(32);
    return QStringLiteral("/org/vexalune/track/t") + QString::fromLatin1(digest);
}

QVariantMap metadata(const std::optional<NowPlayingItem>& item, const QString& artUrl) {
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(trackPath(item))));
    if (!item) {
        return map;
    }
    if (item->duration) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(*item->duration);
        // Qt sends a qlonglong as a signed 64-bit D-Bus integer, the type MPRIS uses for the
        // length.
        map.insert(QStringLiteral("mpris:length"), qlonglong(micros.count()));
    }
    if (!artUrl.isEmpty()) {
        map.insert(QStringLiteral("mpris:artUrl"), artUrl);
    }
    map.insert(QStringLiteral("xesam:title"), item->title);
    if (item->artist && !item->artist->isEmpty()) {
        map.insert(QStringLiteral("xesam:artist"), QStringList{*item->artist});
    }
    if (item->album && !item->album->isEmpty()) {
        map.insert(QStringLiteral("xesam:album"), *item->album);
    }
    return map;
}

// The flag outranks the status: without an item, even a playing status gives "Stopped".
QString playbackStatus(const PlaybackStatus& status, bool hasItem) {
    if (!hasItem) {
        return QStringLiteral("Stopped");
    }
    return status.playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

} // namespace mpris
