#pragma once

// One album, artist, genre or folder of songs, as the groupings build it. A plain value.

#include "app/models/media_asset.h"

#include <QList>
#include <QString>

#include <optional>

struct SongGroup {
    QString key;  // identifies the group within its grouping
    QString name; // the text shown
    std::optional<QString> subtitle;
    QList<MediaAssetPtr> songs;
};
