#pragma once

// What the player screen asks of the rest of the application besides the shared player and the
// stores: full screen on the desktop, the opening picture from the thumbnail cache, sidecar
// subtitle files, file existence, the application's screen brightness, the system volume,
// opening an item in another program, the sheet presenter, the file picker, the online subtitle
// search, the cast device picker with the casts it starts and the wake lock, the folder of
// screenshots, the clips, and its timers. A
// plain
// bundle of functions so tests hand in fakes; defaults() wires the application's own services.
// UI thread.

#include "app/look/glass_sheet.h"
#include "app/models/media_asset.h"
#include "app/models/play_item.h"
#include "app/network/cast_target.h"
#include "app/player/failure_watch.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PlayerCast;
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
    // Sets the application's brightness (0..1), and back to its normal value; failures are
    // the callee's to swallow.
    std::function<void(double value)> setScreenBrightness;
    std::function<void()> resetScreenBrightness;
    // Starts listening to the system volume (0..1): each value reaches `listener` on the UI
    // thread; the answer stops the listening. Sets the system volume.
    std::function<std::function<void()>(std::function<void(double)> listener)> watchSystemVolume;
    std::function<void(double value)> setSystemVolume;
    // Opens the item in the desktop's program for it; false when it cannot be opened.
    std::function<QCoro::Task<bool>(PlayItem item)> openExternally;
    // Shows a glass sheet of the content and answers what it was closed with (invalid when it
    // was dismissed or could not be shown).
    std::function<QCoro::Task<QVariant>(QUrl content, QVariantMap properties,
                                        GlassSheetOptions options)>
        showSheet;
    // The longest gap between the taps of a double tap.
    std::chrono::milliseconds doubleTapInterval{400};
    // How long a local item's open may wait, and how long it may take to start once open,
    // before the screen shows its error view.
    std::chrono::milliseconds localOpenCheck{FailureWatch::kLocalCheckDelay};
    // The file picker (subtitle files) opened in a folder (none: the picker's own choice): a
    // path, or none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> folder)> pickFile;
    // The online subtitle search sheet opened with a query: the downloaded file, or none.
    std::function<QCoro::Task<std::optional<QString>>(QString query)> findSubtitles;
    // The cast device picker: the chosen receiver, or none.
    std::function<QCoro::Task<std::optional<CastTarget>>()> pickCastDevice;
    // A cast of the item to the receiver.
    std::function<std::shared_ptr<PlayerCast>(const CastTarget& target)> makeCast;
    // Takes (true) or gives back (false) the screen's wake lock while casting; failures are the
    // callee's to swallow.
    std::function<void(bool hold)> holdWakeLock;
    // The folder screenshots are saved in (the Pictures folder's Vexalune folder); empty when
    // there is none.
    std::function<QCoro::Task<QString>()> picturesFolder;
    // Whether the platform cuts clips (the desktop host does, by stream copy).
    std::function<bool()> cutsClips;
    // Cuts the stretch from A to B of the local file into the Videos folder's Vexalune folder,
    // named after the title and A, telling the share cut so far (0 to 1) to `progress` as it
    // goes: the clip's path, or none on failure.
    std::function<QCoro::Task<std::optional<QString>>(
        QString file, std::chrono::milliseconds a, std::chrono::milliseconds b, QString title,
        std::function<void(double fraction)> progress)>
        saveClip;
    // The timers of the screen; ScreenTimers::system() when null.
    ScreenTimers* timers = nullptr;

    // The application's own services.
    static PlayerScreenServices defaults();
    // The services with each one not given replaced by a stand-in that does nothing and answers
    // nothing (no picture, no files, no brightness, a cancelled picker, a dismissed sheet, no
    // receiver chosen, no wake lock, no screenshot folder, no clips); a cast is the network's
    // own.
    static PlayerScreenServices withStandIns(PlayerScreenServices services);
};
