/*
 * Builds the bundle of functions through which the player screen reaches the rest of the
 * application. One builder wires the real services; the other takes a partly filled bundle and
 * puts a harmless answer into each empty function, so the screen can call them without testing
 * first. Slow work is returned as a task to await, while simple settings are plain calls.
 */
#include "app/player/player_screen_services.h"

#include "app/async/detach.h"
#include "app/library/library_service.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/look/glass_popup_error.h"
#include "app/look/glass_sheet.h"
#include "app/platform/screen_brightness.h"
#include "app/platform/system_volume.h"
#include "app/platform/wake_lock.h"
#include "app/player/capture_service.h"
#include "app/player/cast_device_picker.h"
#include "app/player/player_cast_session.h"
#include "app/player/player_log.h"
#include "app/player/player_sheet.h"
#include "app/player/subtitle_service.h"
#include "app/shell/screen_timer.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {
bool isFile(const QString& path) {
    // False for a folder as well as for a missing path. A free function, so the worker thread
    // needs nothing but its own copy of the path.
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
    // The desktop's application brightness is the dimming layer over the picture.
    services.screenBrightness = []() -> QCoro::Task<std::optional<double>> {
        // Nothing is awaited, so the task has its answer as soon as it is returned; it is a
        // coroutine to fit the signature, which leaves room for slower sources.
        co_return ScreenBrightness::instance().value();
    };
    services.pickFile = [](std::optional<QString> folder) {
        // No folder becomes an empty string, as the picker's options hold a plain string and not
        // an optional one.
        return DesktopMedia::pickFile(FilePickerOptions{folder.value_or(QString()), {}});
    };
    services.findSubtitles = [](QString query) { return showSubtitleSearch(std::move(query)); };
    services.setScreenBrightness = [](double value) {
        ScreenBrightness::instance().setValue(value);
    };
    services.resetScreenBrightness = [] { ScreenBrightness::instance().reset(); };
    services.watchSystemVolume = [](std::function<void(double)> listener) {
        return SystemVolume::instance().watch(std::move(listener));
    };
    services.setSystemVolume = [](double value) { SystemVolume::instance().setVolume(value); };
    services.openExternally = [](PlayItem item) -> QCoro::Task<bool> {
        // The asset goes first, so an item that has both an asset and an address is opened as a
        // library item. The item is a parameter by value and lives in the coroutine's frame, which
        // keeps it valid while the opening is awaited.
        if (item.asset()) {
            co_return co_await LibraryService::openExternally(item.asset());
        }
        if (item.uri()) {
            co_return co_await LibraryService::openUrlExternally(*item.uri());
        }
        co_return false;
    };
    services.showSheet = [](QUrl content, QVariantMap properties,
                            GlassSheetOptions options) -> QCoro::Task<QVariant> {
        try {
            co_return co_await showGlassSheet(std::move(content), std::move(properties), options);
        } catch (const GlassPopupError& error) {
            // No window to show it in, or its content did not load.
            qCWarning(lcPlayerScreen) << "sheet not shown:" << error.what();
            // The same answer as for a dismissed sheet, so callers need one path for both. Other
            // exceptions are not caught here and reach whoever awaits the task.
            co_return QVariant();
        }
    };
    // Style hints need a GUI application. With a plain QCoreApplication, or none, the cast gives
    // null and the interval keeps the default from the struct.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        services.doubleTapInterval =
            std::chrono::milliseconds(app->styleHints()->mouseDoubleClickInterval());
    }
    // The leading colons are needed: inside this member function the bare name would find the
    // struct's field and not the free function.
    services.pickCastDevice = [] { return ::pickCastDevice(CastPickerTheme::Dark); };
    services.makeCast = &PlayerCastSession::make;
    services.holdWakeLock = [](bool hold) {
        WakeLock& lock = WakeLock::system();
        // The hook returns nothing and its caller does not wait, so taking or giving back the lock
        // runs detached.
        async::detach(hold ? lock.enable() : lock.release(), QStringLiteral("cast wake lock"));
    };
    services.picturesFolder = []() -> QCoro::Task<QString> {
        // The host's known Pictures folder, else the one of the desktop's user directories.
        const QMap<QString, QString> known = co_await DesktopMedia::knownFolders();
        QString pictures = known.value(QStringLiteral("pictures"));
        if (pictures.isEmpty()) {
            pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        }
        // Emptiness is tested before the join because QDir treats an empty path as the current
        // directory; joining it would give a relative folder instead of the empty answer that
        // means there is none.
        co_return pictures.isEmpty() ? QString()
                                     : QDir(pictures).filePath(QStringLiteral("Vexalune"));
    };
    services.cutsClips = [] { return DesktopMedia::active(); };
    // The texts and the progress function are taken by value, because the coroutine waits for the
    // known folders before it uses them and the caller's own may be gone by then.
    services.saveClip =
        [](QString file, std::chrono::milliseconds a, std::chrono::milliseconds b, QString title,
           std::function<void(double)> progress) -> QCoro::Task<std::optional<QString>> {
        const QMap<QString, QString> known = co_await DesktopMedia::knownFolders();
        QString videos = known.value(QStringLiteral("videos"));
        if (videos.isEmpty()) {
            videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        }
        if (videos.isEmpty()) {
            // Ends before the cut is begun, so progress is not called; the caller sees the same
            // answer as for a failed cut.
            co_return std::nullopt;
        }
        // For a videos folder /home/u/Videos this gives /home/u/Videos/Vexalune. Only the path is
        // put together here.
        const QString folder = QDir(videos).filePath(QStringLiteral("Vexalune"));
        co_return co_await CaptureService::saveClip(std::move(file), a, b, std::move(title), folder,
                                                    std::move(progress));
    };
    // A borrowed pointer to the shared timers; copies of the bundle point to the same ones.
    services.timers = &ScreenTimers::system();
    return services;
}

// Takes the bundle by value, fills the copy and returns it, so the caller's bundle is unchanged.
// Functions already given are kept. The plain values, such as the intervals and the timers
// pointer, pass through as they are; a null timers pointer is resolved later by the screen's
// timers(). A function added to the struct needs an entry here too, since calling an empty
// std::function throws.
PlayerScreenServices PlayerScreenServices::withStandIns(PlayerScreenServices services) {
    if (!services.setFullscreen) {
        services.setFullscreen = [](bool) -> QCoro::Task<void> { co_return; };
    }
    if (!services.heroPicture) {
        services.heroPicture = [](const MediaAsset&) -> std::optional<QByteArray> {
            return std::nullopt;
        };
    }
    if (!services.sidecarSubtitles) {
        services.sidecarSubtitles = [](QString) -> QCoro::Task<QStringList> { co_return {}; };
    }
    if (!services.fileExists) {
        services.fileExists = [](QString) -> QCoro::Task<bool> { co_return false; };
    }
    if (!services.screenBrightness) {
        services.screenBrightness = []() -> QCoro::Task<std::optional<double>> {
            co_return std::nullopt;
        };
    }
    if (!services.setScreenBrightness) {
        services.setScreenBrightness = [](double) {};
    }
    if (!services.resetScreenBrightness) {
        services.resetScreenBrightness = [] {};
    }
    if (!services.watchSystemVolume) {
        services.watchSystemVolume = [](std::function<void(double)>) {
            // The answer must itself be callable, because the screen's side calls it to stop
            // listening; an empty function would throw then.
            return std::function<void()>([] {});
        };
    }
    if (!services.setSystemVolume) {
        services.setSystemVolume = [](double) {};
    }
    if (!services.openExternally) {
        services.openExternally = [](PlayItem) -> QCoro::Task<bool> { co_return false; };
    }
    if (!services.pickFile) {
        services.pickFile = [](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
    }
    if (!services.findSubtitles) {
        services.findSubtitles = [](QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
    }
    if (!services.showSheet) {
        services.showSheet = [](QUrl, QVariantMap, GlassSheetOptions) -> QCoro::Task<QVariant> {
            co_return QVariant();
        };
    }
    if (!services.pickCastDevice) {
        services.pickCastDevice = []() -> QCoro::Task<std::optional<CastTarget>> {
            co_return std::nullopt;
        };
    }
    if (!services.makeCast) {
        services.makeCast = &PlayerCastSession::make;
    }
    if (!services.holdWakeLock) {
        services.holdWakeLock = [](bool) {};
    }
    if (!services.cutsClips) {
        services.cutsClips = [] { return false; };
    }
    if (!services.saveClip) {
        services.saveClip = [](QString, std::chrono::milliseconds, std::chrono::milliseconds,
                               QString,
                               std::function<void(double)>) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
    }
    if (!services.picturesFolder) {
        services.picturesFolder = []() -> QCoro::Task<QString> { co_return QString(); };
    }
    return services;
}
