#include "app/services/library_thumbnail_source.h"

#include "app/services/thumbnail_cache.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>

#include <chrono>

LibraryThumbnailSource& LibraryThumbnailSource::instance() {
    static LibraryThumbnailSource source;
    return source;
}

QCoro::Task<std::optional<QByteArray>> LibraryThumbnailSource::thumbnail(MediaAssetPtr asset) {
    Q_UNUSED(asset);
    // The phone road: nothing answers the media store here; the answer still comes from the
    // event loop, never inside the call.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(std::chrono::milliseconds(0));
    co_await turn;
    co_return std::nullopt;
}
