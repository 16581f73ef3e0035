#include "app/app_main.h"

#include "app/account/account_service.h"
#include "app/account/crash_reports.h"
#include "app/async/detach.h"
#include "app/library/actions/file_ops_service.h"
#include "app/library/scan/desktop_media.h"
#include "app/look/app_theme.h"
#include "app/platform/media_player.h"
#include "app/platform/preferences.h"
#include "app/platform/startup_trace.h"
#include "app/player/audio_handler.h"
#include "app/player/launch_preload.h"
#include "app/player/mpris_service.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"
#include "app/shell/app_language.h"
#include "app/uncaught_errors.h"
#include "engine/engine_view.h"

#include <clocale>
#include <memory>

namespace {

// libmpv refuses to start under any numeric locale but "C", which the application object's
// constructor has replaced with the user's. (Its client API version is checked as it loads.)
void initialiseMediaPlayback() {
    std::setlocale(LC_NUMERIC, "C");
}

// The preferences store of this process, unless one is already installed (tests).
void openPreferences() {
    if (Preferences::installed()) {
        return;
    }
    static std::unique_ptr<Preferences> store = Preferences::open(Preferences::defaultPath());
    Preferences::setInstance(store.get());
}
} // namespace

QCoro::Task<void> appMain(QStringList args, engine::BinaryMessenger& messenger,
                          engine::EngineView& view) {
    startup_trace::mark("appMain");
    openPreferences();
    // Keeps the launch files and answers the host's "openFiles" from here on.
    DesktopMedia::init(args, messenger);
    // Whether the host answers the file operations, known before the first selection.
    async::detach(FileOpsService::available(), QStringLiteral("file operations offered"));

    UncaughtErrors::installFrameworkHook(view);
    UncaughtErrors::installPlatformHook();
    initialiseMediaPlayback();

    AppTheme::useDeviceChannel(messenger);
    // The four loads run at once; each failure is reported and leaves that part's defaults.
    auto language =
        UncaughtErrors::logUncaught(AppLanguage::load(), QStringLiteral("AppLanguage.load"));
    auto theme = UncaughtErrors::logUncaught(AppTheme::load(), QStringLiteral("AppTheme.load"));
    auto prefs =
        UncaughtErrors::logUncaught(PlayerPrefs::load(), QStringLiteral("PlayerPrefs.load"));
    auto account =
        UncaughtErrors::logUncaught(AccountService::init(), QStringLiteral("AccountService.init"));
    co_await language;
    co_await theme;
    co_await prefs;
    co_await account;
    startup_trace::mark("loads done");

    // Crash reporting reads the back end's availability that AccountService::init recorded.
    co_await UncaughtErrors::logUncaught(CrashReports::init(), QStringLiteral("CrashReports.init"));

    // The desktop's media controls read the handler over MPRIS; without a session bus the
    // handler alone owns the shared player, as ever.
    startup_trace::mark("crash reports done");
    // The shared player's core waits for libmpv; a start that plays nothing makes it after the
    // first frame, off this thread.
    std::unique_ptr<MediaPlayer> sharedPlayer = MediaPlayer::madeOnFirstUse();
    MediaPlayer* player = sharedPlayer.get();
    setAudioHandler(std::make_unique<PlaybackAudioHandler>(std::move(sharedPlayer)));
    startup_trace::mark("handler made");
    // A launch video starts loading now, beside the pages' build.
    launch_preload::start(audioHandler());
    view.afterFirstFrame([player] { player->prepareCore(); });
    // Nothing on screen needs the desktop's media controls: they start after the first frame.
    view.afterFirstFrame([] {
        auto* mediaControls =
            new MprisService(audioHandler(), QDBusConnection::sessionBus(), &audioHandler());
        mediaControls->start();
    });

    startup_trace::mark("root source");
    view.setRootSource(QUrl(QStringLiteral("qrc:/Vexalune/Mirandel.qml")));
    startup_trace::mark("root built");
}
