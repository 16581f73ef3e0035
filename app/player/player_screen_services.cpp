#include "app/player/player_screen_services.h"

#include "app/library/desktop_media.h"
#include "app/library/thumbnail_cache.h"
#include "app/shell/screen_timer.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

PlayerScreenServices PlayerScreenServices::defaults() {
    PlayerScreenServices services;
    services.desktop = DesktopMedia::active();
    services.setFullscreen = [](bool on) { return DesktopMedia::setFullscreen(on); };
    // The picture the library's tile showed, when the cache still holds it; nothing is loaded.
    services.heroPicture = [](const MediaAsset& asset) { return ThumbnailCache::peekFor(asset); };
    // No sidecar search on this build yet: the subtitle-file feature brings it.
    services.sidecarSubtitles = [](QString) -> QCoro::Task<QStringList> { co_return {}; };
    services.fileExists = [](QString path) -> QCoro::Task<bool> {
        // A stat may wait on a slow or network disk: off the UI thread.
        co_return co_await QtConcurrent::run([path] { return QFileInfo(path).isFile(); });
    };
    // No application brightness on the desktop: the screen keeps its default value.
    services.screenBrightness = []() -> QCoro::Task<std::optional<double>> {
        co_return std::nullopt;
    };
    services.timers = &ScreenTimers::system();
    return services;
}
