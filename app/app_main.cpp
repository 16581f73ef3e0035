#include "app/app_main.h"

#include "app/async/detach.h"
#include "app/platform/framework_errors.h"
#include "app/platform/preferences.h"
#include "app/account/account_service.h"
#include "app/shell/app_language.h"
#include "app/look/app_theme.h"
#include "app/player/audio_handler.h"
#include "app/account/crash_reports.h"
#include "app/library/desktop_media.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"
#include "engine/engine_view.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQmlError>

#include <mpv/client.h>

#include <clocale>
#include <memory>
#include <stdexcept>

namespace {
Q_LOGGING_CATEGORY(lcVexalune, "Vexalune")

// Severity of an uncaught error in the debug log ("severe").
constexpr int kUncaughtSeverity = 1000;

// One debug-log entry, then the crash report. Never throws.
void _report(const QString& error, const QString& stack, bool fatal = false) noexcept {
    try {
        qCCritical(lcVexalune).noquote()
            << "Uncaught error" << QStringLiteral("[severity %1]").arg(kUncaughtSeverity) << error
            << (stack.isEmpty() ? QString() : QStringLiteral("\n") + stack);
    } catch (...) {
    }
    CrashReports::record(error, stack, fatal);
}

// The error callback of a start-up load: its failure is reported, not fatal.
QCoro::Task<void> _logUncaught(QCoro::Task<void> load, QString what) {
    try {
        co_await load;
    } catch (...) {
        _report(async::describeException(std::current_exception()), what);
    }
}

// Errors the UI framework catches: earlier hooks first, then a non-fatal report.
void installFrameworkErrorHook(engine::EngineView& view) {
    FrameworkErrorHook previous = FrameworkErrors::install({});
    FrameworkErrors::install([previous](const FrameworkErrorDetails& details) {
        if (previous) {
            previous(details);
        }
        _report(async::describeException(details.exception), details.stack);
    });
    if (QQmlEngine* engine = view.qmlEngine()) {
        // The report logs each error, so Qt need not print it a second time.
        engine->setOutputWarningsToStandardError(false);
        QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors) {
                FrameworkErrors::report(
                    {std::make_exception_ptr(std::runtime_error(error.description().toStdString())),
                     QStringLiteral("%1:%2").arg(error.url().toString()).arg(error.line())});
            }
        });
    }
}

// Errors outside the framework, such as a detached task that fails: fatal reports; the
// application keeps running.
void installUncaughtErrorHook() {
    async::setUncaughtErrorReporter([](std::exception_ptr error, const QString& context) {
        _report(async::describeException(error), context, true);
    });
}

// libmpv refuses to start under any numeric locale but "C", which the application object's
// constructor has replaced with the user's; and it must be the client API we were built for.
void initialiseMediaPlayback() {
    std::setlocale(LC_NUMERIC, "C");
    const unsigned long version = mpv_client_api_version();
    if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        throw std::runtime_error("libmpv has an incompatible client API version");
    }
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
    openPreferences();
    // Keeps the launch files and answers the host's "openFiles" from here on.
    DesktopMedia::init(args, messenger);

    installFrameworkErrorHook(view);
    installUncaughtErrorHook();
    initialiseMediaPlayback();

    AppTheme::useDeviceChannel(messenger);
    // The four loads run at once; each failure is reported and leaves that part's defaults.
    auto language = _logUncaught(AppLanguage::load(), QStringLiteral("AppLanguage.load"));
    auto theme = _logUncaught(AppTheme::load(), QStringLiteral("AppTheme.load"));
    auto prefs = _logUncaught(PlayerPrefs::load(), QStringLiteral("PlayerPrefs.load"));
    auto account = _logUncaught(AccountService::init(), QStringLiteral("AccountService.init"));
    co_await language;
    co_await theme;
    co_await prefs;
    co_await account;

    // Crash reporting reads the back end's availability that AccountService::init recorded.
    co_await _logUncaught(CrashReports::init(), QStringLiteral("CrashReports.init"));

    // The desktop has no background media session: a plain handler owns the shared player.
    setAudioHandler(std::make_unique<PlaybackAudioHandler>());

    view.setRootSource(QUrl(QStringLiteral("qrc:/Vexalune/Mirandel.qml")));
}
