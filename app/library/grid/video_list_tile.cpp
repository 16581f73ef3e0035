/*
 * Builds a row's description from the parts its asset has, so a missing part leaves no stray
 * separator.
 */
#include "app/library/grid/video_list_tile.h"

#include "app/library/format_bytes.h"

#include <QStringList>

QString VideoListTile::describe(const MediaAsset& asset, std::optional<qint64> sizeBytes) {
    QStringList parts;
    if (asset.width > 0 && asset.height > 0) {
        parts << QString::number(asset.width) + u'\u00D7' + QString::number(asset.height);
    }
    if (sizeBytes) {
        parts << formatBytes(*sizeBytes);
    }
    if (const QDateTime created = asset.createdAt(); created.isValid()) {
        // The day can differ from the UTC one: 23:30 UTC is already tomorrow at UTC+2.
        parts << created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    }
    return parts.join(QStringLiteral(" \u2022 "));
}
