#pragma once

// The description line of one list row (VideoListTile.qml). Stateless; any thread.

#include "app/models/media_asset.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class VideoListTile {
public:
    VideoListTile() = delete;

    // "1920×1080 • 700.0 MB • 2024-03-07": the picture size when both sides are above 0, the
    // size text when the size is known, and the creation date in local time when the asset has
    // one, joined by " • ".
    static QString describe(const MediaAsset& asset, std::optional<qint64> sizeBytes);
};
