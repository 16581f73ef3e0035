#include "app/player/player_screen_services.h"

#include "app/library/desktop_media.h"
#include "app/library/thumbnail_cache.h"
#include "app/look/glass_sheet.h"
#include "app/player/player_sheet.h"
#include "app/player/subtitle_service.h"
#include "app/shell/screen_timer.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {
bool isFile(const QString& path) {
    return QFileInfo(path).isFile();
}
} // namespace

PlayerScreenServices PlayerScreenServices::defaults() {
    PlayerScreenServices services;
    services.desktop = DesktopMedia::active();
    services.setFullscreen = [](bool on) { return DesktopMedia::setFullscreen(on); };
    // The picture the library's tile showed, when the cache still holds it; nothing is loaded.
    services.heroPicture = [](const MediaAsset& asset) { return ThumbnailCache::peekFor(asset); };
    services.sidecarSubtitles = [](QString file) {
        return SubtitleService::findSidecarSubtitlesAsync(std::move(file));
    };
    services.fileExists = [](QString path) -> QCoro::Task<bool> {
        // A stat may wait on a slow or network disk: off the UI thread.
        // The future is a named local: GCC 12 destroys a lambda temporary that lives across a
        // co_await twice (its captured text then loses a reference it never had).
        QFuture<bool> checking = QtConcurrent::run(&isFile, path);
        co_return co_await checking;
    };
    // No application brightness on the desktop: the screen keeps its default value.
    services.screenBrightness = []() -> QCoro::Task<std::optional<double>> {
        co_return std::nullopt;
    };
    services.pickFile = [] { return DesktopMedia::pickFile(); };
    services.findSubtitles = [](QString query) { return showSubtitleSearch(std::move(query)); };
    services.showSheet = [](QUrl content, QVariantMap properties, GlassSheetOptions options) {
        return showGlassSheet(std::move(content), std::move(properties), options);
    };
    services.timers = &ScreenTimers::system();
    return services;
}
