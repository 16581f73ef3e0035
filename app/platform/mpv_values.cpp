/*
 * Converts between libmpv's values and the player's. toVariant() copies a node tree into Qt types,
 * and parseTracks(), trackChoice() and toMilliseconds() read the resulting variants, taking an
 * invalid one as no value. entryIdOf() does both steps for a command reply, and secondsText() goes
 * the other way.
 */
#include "app/platform/mpv_values.h"

#include "app/platform/mpv_names.h"

#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace names = mpv_names;

namespace mpv_values {

QVariant toVariant(const mpv_node& node) {
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        // The comparison yields a bool variant, the type trackChoice() tests for.
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        // int64_t can be long, which has no QVariant constructor of its own, so the type is named.
        return QVariant::fromValue<qint64>(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i) {
            list.append(toVariant(node.u.list->values[i]));
        }
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i) {
            map.insert(QString::fromUtf8(node.u.list->keys[i]), toVariant(node.u.list->values[i]));
        }
        return map;
    }
    case MPV_FORMAT_BYTE_ARRAY:
        return QByteArray(static_cast<const char*>(node.u.ba->data),
                          static_cast<qsizetype>(node.u.ba->size));
    default:
        // Formats without a case, MPV_FORMAT_NONE among them, become an invalid variant.
        return {};
    }
}

std::chrono::milliseconds toMilliseconds(const QVariant& seconds) {
    if (!seconds.isValid()) {
        return std::chrono::milliseconds{0};
    }
    const double value = seconds.toDouble();
    // Stops NaN and infinity before llround, whose result for them is unspecified. Otherwise
    // 12.3456 s gives 12346 ms.
    if (!std::isfinite(value) || value <= 0) {
        return std::chrono::milliseconds{0};
    }
    return std::chrono::milliseconds{static_cast<qint64>(std::llround(value * 1000.0))};
}

QString secondsText(std::chrono::milliseconds position) {
    return QString::number(static_cast<double>(position.count()) / 1000.0, 'f', 3);
}

MediaTracks parseTracks(const QVariant& value) {
    MediaTracks tracks = MediaTracks::none();
    for (const QVariant& item : value.toList()) {
        const QVariantMap map = item.toMap();
        // The id becomes text, as in trackChoice(), so that track 2 is "2" in both and the two can
        // be compared. Missing keys give empty text or false.
        MediaTrack track{
            .id = QString::number(map.value(QLatin1String(names::key::id)).toLongLong()),
            .title = map.value(QLatin1String(names::key::title)).toString(),
            .language = map.value(QLatin1String(names::key::lang)).toString(),
            .codec = map.value(QLatin1String(names::key::codec)).toString(),
            .isDefault = map.value(QLatin1String(names::key::defaultFlag)).toBool(),
            .isExternal = map.value(QLatin1String(names::key::external)).toBool(),
            .externalFilename = map.value(QLatin1String(names::key::externalFilename)).toString(),
            .isAlbumArt = map.value(QLatin1String(names::key::albumart)).toBool(),
        };
        const QString type = map.value(QLatin1String(names::key::type)).toString();
        if (type == QLatin1String(names::key::typeVideo)) {
            tracks.video.append(track);
        } else if (type == QLatin1String(names::key::typeAudio)) {
            tracks.audio.append(track);
        } else if (type == QLatin1String(names::key::typeSub)) {
            // A track of another type is left out.
            tracks.subtitle.append(track);
        }
    }
    return tracks;
}

QString trackChoice(const QVariant& value) {
    if (!value.isValid()) {
        return QStringLiteral("auto");
    }
    // Tested before toString(), which would turn false into "false" instead of "no".
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("auto") : QStringLiteral("no");
    }
    return value.toString();
}

std::optional<qint64> entryIdOf(const mpv_event& event) {
    // The cast is unchecked: data has to be that of a command reply, or null.
    const auto* reply = static_cast<const mpv_event_command*>(event.data);
    if (reply == nullptr) {
        return std::nullopt;
    }
    // A result that isn't a map converts to an empty one, so the lookup below finds no id.
    const QVariantMap result = toVariant(reply->result).toMap();
    const QVariant id = result.value(QLatin1String(names::value::playlistEntryId));
    if (!id.isValid()) {
        return std::nullopt;
    }
    return id.toLongLong();
}

} // namespace mpv_values
