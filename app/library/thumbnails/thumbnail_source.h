#pragma once

// Where ThumbnailCache gets the pictures it does not hold yet. The application's source is
// LibraryThumbnailSource (the desktop media source for desktop assets); tests install a fake.

#include "app/models/media_asset.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>

#include <optional>

class ThumbnailSource {
public:
    virtual ~ThumbnailSource() = default;

    // The encoded JPEG picture of the asset, or none. May throw; the cache treats a failure
    // like none. Called on the UI thread.
    virtual QCoro::Task<std::optional<QByteArray>> thumbnail(MediaAssetPtr asset) = 0;
};
