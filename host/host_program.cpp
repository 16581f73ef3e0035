#include "host/host_program.h"

#include "engine/local_messenger_pair.h"
#include "host/host_window.h"
#include "host/media_worker.h"
#include "host/platform/desktop_font_copies.h"
#include "host/platform/forward_payload.h"
#include "host/platform/graphics_driver_warmup.h"
#include "host/platform/host_log.h"
#include "host/platform/instance_guard.h"
#include "host/platform/instance_protocol.h"
#include "host/platform/instance_server.h"
#include "host/platform/quit_signals.h"
#include "host/platform/system_shell_services.h"

#include "app/async/detach.h"
#include "app/platform/framework_errors.h"
#include "app/platform/mpv_library.h"
#include "app/platform/startup_trace.h"
#include "app/player/audio_handler.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>

const QString HostProgram::kVersion = QStringLiteral("1.0.2+3");
const QString HostProgram::kDesktopFileName = QStringLiteral("vexalune");

namespace {

// Nothing is on screen and nothing will be: the failure is reported as fatal (through the
// reporter the application installed; logged in any case), then the program ends with 1, since
// a hidden process holding the instance lock would swallow every later launch.
void endWithFatalReport(std::exception_ptr error, const QString& what) {
    async::reportUncaught(std::move(error), what);
    // Queued: a failure inside the entry's first synchronous part comes before the event loop
    // runs, and an exit asked for then would be lost.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

QCoro::Task<void> runEntry(const HostProgram::AppEntry& entry, QStringList arguments,
                           engine::BinaryMessenger& messenger, HostWindow& window) {
    try {
        co_await entry(std::move(arguments), messenger, window);
    } catch (...) {
        if (window.isRootShown()) {
            async::reportUncaught(std::current_exception(), QStringLiteral("application entry"));
        } else {
            endWithFatalReport(std::current_exception(), QStringLiteral("application entry"));
        }
        co_return;
    }
    if (!window.hasRootSource()) {
        endWithFatalReport(std::make_exception_ptr(
                               std::runtime_error("the application ended without a root item")),
                           QStringLiteral("application entry"));
    }
}

} // namespace

QStringList HostProgram::entryArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QFile::decodeName(QByteArray(argv[i])));
    }
    return arguments;
}

QStringList HostProgram::forwardedArguments(const QStringList& arguments,
                                            const QString& workingDir) {
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QDir base(workingDir);
    QStringList forwarded;
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(u"--") || url.match(argument).hasMatch() ||
            QDir::isAbsolutePath(argument)) {
            forwarded.append(argument);
        } else {
            forwarded.append(QDir::cleanPath(base.absoluteFilePath(argument)));
        }
    }
    return forwarded;
}

int HostProgram::run(int argc, char** argv, const AppEntry& entry) {
    // Read before the application object exists: it removes the options it knows from argv.
    const QStringList arguments = entryArguments(argc, argv);

    InstanceGuard guard(InstanceGuard::defaultFolder());
    const QByteArray payload =
        buildForwardPayload(forwardedArguments(arguments, QDir::currentPath()));
    switch (guard.claim(payload, instance_protocol::kFindInstanceTimeout)) {
    case InstanceGuard::Role::Forwarded:
        return 0;
    case InstanceGuard::Role::TooLarge:
        std::fprintf(stderr,
                     "vexalune: the files to open are too many to hand to the running Vexalune "
                     "(%lld bytes, at most %u); open fewer at a time.\n",
                     static_cast<long long>(payload.size()),
                     static_cast<unsigned>(instance_protocol::kMaxPayloadBytes));
        return 1;
    case InstanceGuard::Role::Primary:
    case InstanceGuard::Role::Secondary:
        break;
    }

    // The video item renders with libmpv's OpenGL API; a chosen Qt Quick backend (the
    // software one of headless test runs) is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
    int code = 0;
    bool workersEnded = true;
    {
        // Exceptions escaping an event handler become framework error reports.
        GuardedApplication application(argc, argv);
        // libmpv refuses any numeric locale but "C"; the application object set the user's.
        std::setlocale(LC_NUMERIC, "C");
        startup_trace::mark("application object");
        QGuiApplication::setApplicationVersion(kVersion);
        QGuiApplication::setDesktopFileName(kDesktopFileName);
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/vexalune/vexalune.svg")));

        // Reads made beside the start; the pool waits for them before the application goes.
        QThreadPool startupReads;
        // The graphics driver loads beside the window's and the QML's build. First: it changes
        // the environment for a moment, which no other thread of ours may be reading then.
        graphics_driver_warmup::start(startupReads);
        // The first frame's texts need the font database, which takes a while to read (all of
        // the system's fonts through fontconfig); it is shared by all threads, so read beside
        // the window's graphics set-up, it is ready or close to it when the texts ask. The web
        // font copies of desktop faces leave fontconfig's list first, before Qt reads it.
        desktop_font_copies::expectLeaveOut();
        startupReads.start([] {
            desktop_font_copies::leaveOutWebCopies();
            QFontDatabase::families();
        });

        // A session's logout, Ctrl+C and a closed terminal quit as the window's close does.
        std::optional<QuitSignals> quitSignals;
        try {
            quitSignals.emplace();
        } catch (const std::system_error& error) {
            qCWarning(lcHost) << "signals will end the program at once:" << error.what();
        }

        engine::LocalMessengerPair messengers;
        std::unique_ptr<HostWindow> window;
        try {
            window = std::make_unique<HostWindow>(messengers.host(),
                                                  std::make_shared<SystemShellServices>());
        } catch (const std::system_error& error) {
            qCCritical(lcHost) << "cannot start the media workers:" << error.what();
            return 1;
        }
        // Connecting to the session bus blocks (and without a bus, forks to try to launch one);
        // the theme's portal reader and the media controls want it. Connected beside the
        // application's loads and the QML's start, after the window's graphics set-up so the
        // fork does not stall that, it is ready or close to it when they ask.
        startupReads.start([] { QDBusConnection::sessionBus(); });
        QObject::connect(window.get(), &HostWindow::rootFailed, &application,
                         [](const QString& reason) {
                             endWithFatalReport(
                                 std::make_exception_ptr(std::runtime_error(reason.toStdString())),
                                 QStringLiteral("main window"));
                         });
        // The start-up benchmark and the clean-start test ask for a mark at the first frame and
        // an exit the given number of milliseconds after it.
        if (qEnvironmentVariableIsSet("VEXALUNE_QUIT_AFTER_FIRST_FRAME")) {
            const int after =
                std::max(0, qEnvironmentVariableIntValue("VEXALUNE_QUIT_AFTER_FIRST_FRAME"));
            HostWindow* shown = window.get();
            QObject::connect(shown, &HostWindow::rootShown, &application, [shown, after] {
                QObject::connect(
                    &shown->window(), &QQuickWindow::frameSwapped, qApp,
                    [after] {
                        std::fputs("first-frame\n", stdout);
                        std::fflush(stdout);
                        QTimer::singleShot(after, qApp, [] { QCoreApplication::quit(); });
                    },
                    Qt::SingleShotConnection);
            });
        }

        // libmpv and the libraries it needs load on their own thread: with files to play while
        // the pages are built, otherwise after the first frame, so the window's graphics driver
        // does not queue behind them. Started after the window object: while the loader maps
        // and relocates them (well over 100 ms), every dlopen, new thread and thread-local
        // object of this thread waits, and the window starts the first threads.
        const bool filesToPlay =
            std::any_of(arguments.cbegin(), arguments.cend(), [](const QString& a) {
                return !a.isEmpty() && !a.startsWith(QLatin1Char('-'));
            });
        if (filesToPlay) {
            mpv_library::startLoading();
        }
        startup_trace::mark("window object");
        if (!filesToPlay) {
            window->afterFirstFrame([] { mpv_library::startLoading(); });
        }
        InstanceServer server([&window](std::uint32_t tag, const QByteArray& frame) {
            return window && window->handleForwardFrame(tag, frame);
        });
        if (guard.holdsLock()) {
            server.listen(guard.socketPath());
        }

        std::optional<QCoro::Task<void>> started;
        started.emplace(runEntry(entry, arguments, messengers.app(), *window));
        code = QGuiApplication::exec();

        // Teardown in a fixed order: no more forwards; the workers stopped and joined (at most a
        // second for a running job) before the view and its QML engine go; then the messenger
        // and the application object.
        server.close();
        workersEnded = window->shutdown(QDeadlineTimer(std::chrono::seconds(1)));
        window.reset();
        // The shared player goes after the window that shows its video, before the application.
        releaseAudioHandlerAtExit();
        if (!workersEnded) {
            // A job is stuck in a system call. Everything the user changed is stored by now
            // (the preferences commit every write); ending here skips the destructors the stuck
            // thread might still race with.
            qCWarning(lcHost) << "ending with a media job still blocked";
            std::fflush(nullptr);
            std::_Exit(code);
        }
        started.reset();
    }
    return code;
}
