#pragma once

// What the player screen asks of the rest of the application besides the shared player and the
// stores: full screen on the desktop, the opening picture from the thumbnail cache, sidecar
// subtitle files, file existence, the application's screen brightness, and its timers. A plain
// bundle of functions so tests hand in fakes; defaults() wires the application's own services.
// UI thread.

#include "app/models/media_asset.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ScreenTimers;

struct PlayerScreenServices {
    // The desktop road (full screen through the host, mouse cursor hiding, key reclaiming).
    bool desktop = true;
    // Asks the window for full screen on or off; failures are the callee's to swallow.
    std::function<QCoro::Task<void>(bool on)> setFullscreen;
    // The cached thumbnail of an asset, or none (synchronous; nothing is loaded).
    std::function<std::optional<QByteArray>(const MediaAsset& asset)> heroPicture;
    // The subtitle files beside a local video file.
    std::function<QCoro::Task<QStringList>(QString file)> sidecarSubtitles;
    // Whether a file exists (remembered subtitle files).
    std::function<QCoro::Task<bool>(QString path)> fileExists;
    // The brightness the application uses (0..1), or none when unavailable.
    std::function<QCoro::Task<std::optional<double>>()> screenBrightness;
    // The timers of the screen; ScreenTimers::system() when null.
    ScreenTimers* timers = nullptr;

    // The application's own services.
    static PlayerScreenServices defaults();
};
