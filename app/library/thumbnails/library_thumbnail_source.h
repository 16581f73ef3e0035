#pragma once

// The application's thumbnail source: a desktop asset is asked of the desktop media source (the
// host's "thumbnail" at 400 × 225); any other asset would come from the phone's media store,
// which this build does not have, so audio and "other" assets yield none on the next turn of the
// event loop without asking anything, and images and videos yield none too. UI thread.

#include "app/library/thumbnails/thumbnail_source.h"

class LibraryThumbnailSource final : public ThumbnailSource {
public:
    static LibraryThumbnailSource& instance();

    QCoro::Task<std::optional<QByteArray>> thumbnail(MediaAssetPtr asset) override;
};
