#include "app/library/thumbnails/library_thumbnail_source.h"

#include "app/library/scan/desktop_asset.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/thumbnails/thumbnail_cache.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>

#include <chrono>

LibraryThumbnailSource& LibraryThumbnailSource::instance() {
    static LibraryThumbnailSource source;
    return source;
}

QCoro::Task<std::optional<QByteArray>> LibraryThumbnailSource::thumbnail(MediaAssetPtr asset) {
    // Every desktop asset is asked, whatever its kind: the host answers with a JPEG or none.
    if (dynamic_cast<const DesktopAsset*>(asset.get())) {
        auto asking =
            DesktopMedia::thumbnail(asset->id, ThumbnailCache::kWidth, ThumbnailCache::kHeight);
        co_return co_await asking;
    }
    // The phone road: audio and "other" assets have no picture, and nothing answers the media
    // store's thumbnails here. The answer still comes from the event loop, never inside the call.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(std::chrono::milliseconds(0));
    co_await turn;
    co_return std::nullopt;
}
