// Open-to-first-frame, keyframe seek and exact seek latency of our player and video item, side by
// side with the mpv command-line player on the same local 1080p H.264 file in the same run; then,
// through the player screen: a tap on a tile (the screen opening on the file) to its first video
// frame, against the raw player's open, a key press to the frame that shows its change, and,
// after a close by the back key, the page's end to the shared player stopped, and the pop to the
// home screen (a file opened from outside) to the shared player stopped. Then the menu and
// its sheets in a window laid out as the program's: a click on "More options" to the first frame
// that shows the menu, a click on a menu row to the first frame that shows its sheet, and a click
// on an equaliser chip to libmpv reading back the new audio-filter chain, and the menu's "Cast to
// TV" to the first frame that shows the cast device picker (over a search that finds nothing).
// Needs an X server with OpenGL (run under xvfb-run) and the ffmpeg and mpv commands.
// Prints p50 and p95 over 20 runs of each measure, in milliseconds. With --screen it only measures
// our raw open and the player screen's figures. With --shots <folder> it
// only saves the README's pictures of the menu, the custom equaliser, the picture and sync,
// sleep, queue and bookmarks sheets, the seek indicator with its preview frame, the cast device
// picker, the cast overlay and picture-in-picture. With --cast it only measures a click on the
// picker's row of gmediarender to the renderer reporting PLAYING; it must run in the test network:
//     tests/peers/in_test_network.sh xvfb-run -a build/release/bench/player_latency --cast
#include "app/library/stores/video_memory_store.h"
#include "app/network/cast_target.h"
#include "app/network/upnp.h"
#include "app/network/upnp_names.h"
#include "app/platform/media_player.h"
#include "app/platform/mpv_backend.h"
#include "app/platform/mpv_video_item.h"
#include "app/platform/preferences.h"
#include "app/player/cast_device_picker.h"
#include "app/player/eq_gains.h"
#include "app/player/frame_service.h"
#include "app/player/pip_service.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_cast.h"
#include "app/player/player_equaliser.h"
#include "app/player/player_picture.h"
#include "app/player/player_preload.h"
#include "app/player/player_screen_state.h"
#include "app/player/player_sheets.h"
#include "app/player/sleep_timer.h"
#include "app/shell/navigator.h"
#include "bench/bench_figures.h"
#include "bench/file_asset.h"
#include "engine/local_messenger_pair.h"
#include "host/frames_channel_host.h"
#include "host/pip_window_host.h"
#include "peers/upnp_peers.h"
#include "tests/support/find_item.h"
#include "tests/support/player_media_fixtures.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

using namespace std::chrono_literals;
using testing_support::findItem;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

using bench::Figures;
using bench::figures;

constexpr int runs = 20;

// Seek targets spread over the file, the same for both players.
std::vector<double> seekTargets(double duration) {
    QRandomGenerator random(42);
    std::vector<double> targets;
    for (int i = 0; i < runs; ++i) {
        targets.push_back(1.0 + random.generateDouble() * (duration - 2.0));
    }
    return targets;
}

QCoro::Task<void> run(MediaPlayer& player, QStringList args) {
    QCoro::Task<QVariant> command = player.command(args);
    co_await command;
}

// Our side: MediaPlayer drawing through MpvVideoItem in a window.
class OurPlayer {
public:
    OurPlayer() : m_player(MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = {}}) {
        m_window.resize(1280, 720);
        m_item = new MpvVideoItem(m_window.contentItem());
        m_item->setSize(QSizeF(1280, 720));
        m_item->setPlayer(&m_player);
        m_window.show();
    }

    // Milliseconds from the call until the item first draws a new video picture (libmpv reported
    // a new frame: redraws of the window over the old or no picture do not count).
    double timeToFrame(const std::function<QCoro::Task<void>()>& action) {
        QElapsedTimer clock;
        clock.start();
        const int before = m_item->videoFramesRendered();
        runTask(action());
        if (!waitUntil([&] { return m_item->videoFramesRendered() > before; }, 10s)) {
            std::fprintf(stderr, "no video frame drawn\n");
        }
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    // Open to the first video frame drawn, and open to the end of loading (libmpv's playback
    // restart, the point the mpv command's time ends at).
    std::pair<Figures, Figures> open(const QString& file) {
        timeToFrame([&] { return m_player.open(file); }); // warm-up: render context, caches
        std::vector<double> frames;
        std::vector<double> restarts;
        for (int i = 0; i < runs; ++i) {
            runTask(m_player.stop());
            settle();
            QElapsedTimer clock;
            double restart = 0;
            const auto connection = QObject::connect(
                &m_player, &AbstractMediaPlayer::bufferingChanged, [&](bool buffering) {
                    if (!buffering && restart == 0) {
                        restart = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                    }
                });
            clock.start();
            frames.push_back(timeToFrame([&] { return m_player.open(file); }));
            waitUntil([&] { return restart > 0; }, 10s);
            QObject::disconnect(connection);
            restarts.push_back(restart);
        }
        // Stopped, so the measures after these do not share the processors with its playback.
        runTask(m_player.stop());
        return {figures(frames), figures(restarts)};
    }

    Figures seek(const QString& file, const char* mode) {
        timeToFrame([&] {
            return m_player.open(file, OpenOptions{.start = {}, .headers = {}, .play = false});
        });
        settle();
        std::vector<double> samples;
        for (double target :
             seekTargets(static_cast<double>(m_player.state().duration.count()) / 1000.0)) {
            const QStringList args{QStringLiteral("seek"), QString::number(target, 'f', 3),
                                   QString::fromLatin1(mode)};
            samples.push_back(timeToFrame([&] { return run(m_player, args); }));
        }
        return figures(samples);
    }

    // Lets the frames of what came before land, so none counts as the next measure's.
    static void settle() {
        waitUntil([] { return false; }, 50ms);
    }

private:
    MediaPlayer m_player;
    QQuickWindow m_window;
    MpvVideoItem* m_item = nullptr;
};

// The mpv command-line player, driven over its JSON IPC socket; its time is to the
// "playback-restart" event (the first frame is ready to show): compare it with ours to the same
// event, and to our first drawn frame.
class CommandLinePlayer {
public:
    bool start() {
        const QString socketPath = m_dir.filePath(QStringLiteral("mpv.sock"));
        m_process.start(QStringLiteral("mpv"),
                        {QStringLiteral("--no-config"), QStringLiteral("--idle=yes"),
                         QStringLiteral("--keep-open=yes"), QStringLiteral("--force-window=yes"),
                         QStringLiteral("--ao=null"), QStringLiteral("--hwdec=no"),
                         QStringLiteral("--geometry=1280x720"), QStringLiteral("--osc=no"),
                         QStringLiteral("--input-ipc-server=") + socketPath});
        if (!m_process.waitForStarted(5000)) {
            return false;
        }
        return waitUntil(
            [&] {
                m_socket.connectToServer(socketPath);
                return m_socket.waitForConnected(100);
            },
            10s);
    }
    ~CommandLinePlayer() {
        send({QStringLiteral("quit")});
        m_process.waitForFinished(5000);
    }

    double timeToRestart(const QStringList& command) {
        QElapsedTimer clock;
        clock.start();
        send(command);
        waitForEvent(QStringLiteral("playback-restart"));
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    Figures open(const QString& file) {
        const QStringList load{QStringLiteral("loadfile"), file, QStringLiteral("replace")};
        timeToRestart(load);
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            send({QStringLiteral("stop")});
            waitForEvent(QStringLiteral("idle"));
            samples.push_back(timeToRestart(load));
        }
        return figures(samples);
    }

    Figures seek(const QString& file, double duration, const char* mode) {
        timeToRestart({QStringLiteral("loadfile"), file, QStringLiteral("replace")});
        send({QStringLiteral("set"), QStringLiteral("pause"), QStringLiteral("yes")});
        std::vector<double> samples;
        for (double target : seekTargets(duration)) {
            samples.push_back(
                timeToRestart({QStringLiteral("seek"), QString::number(target, 'f', 3),
                               QString::fromLatin1(mode)}));
        }
        return figures(samples);
    }

private:
    void send(const QStringList& command) {
        QJsonObject message{{QStringLiteral("command"), QJsonArray::fromStringList(command)}};
        m_socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        m_socket.flush();
    }
    void waitForEvent(const QString& name) {
        waitUntil(
            [&] {
                while (m_socket.canReadLine()) {
                    const QJsonObject event = QJsonDocument::fromJson(m_socket.readLine()).object();
                    if (event.value(QStringLiteral("event")).toString() == name) {
                        return true;
                    }
                }
                m_socket.waitForReadyRead(5);
                return false;
            },
            10s);
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QLocalSocket m_socket;
};

// A library video of a file, as the desktop source gives it.
class VideoFile : public bench::FileAsset {
public:
    explicit VideoFile(const QString& path) : FileAsset(path) {
        id = path;
        title = path.section(QLatin1Char('/'), -1);
        kind = MediaKind::Video;
    }
};

QQuickItem* findVideo(QQuickItem* item) {
    if (qobject_cast<MpvVideoItem*>(item) != nullptr) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findVideo(child)) {
            return found;
        }
    }
    return nullptr;
}

// The player screen as the home screen opens it, on a shared player of its own.
class ScreenPlayer {
public:
    ScreenPlayer()
        : m_handler(std::make_unique<MediaPlayer>(
              MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = QStringLiteral("null")})) {
        Preferences::setInstance(m_preferences.get());
        PlayerScreenServices services = PlayerScreenServices::defaults();
        services.desktop = true;
        services.setFullscreen = [](bool) -> QCoro::Task<void> { co_return; };
        PlayerScreenState::setSharedForTesting(&m_handler, &services);
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_window.resize(1280, 720);
        m_window.show();
    }
    ~ScreenPlayer() {
        close();
        PlayerScreenState::setSharedForTesting(nullptr, nullptr);
        Preferences::setInstance(nullptr);
    }

    // From the screen's creation (the tap) to the first video frame its video item draws (a new
    // item: every video frame it counts is of this file), the same end point as the raw
    // player's open; and to the end of the player's loading (libmpv's playback restart).
    std::pair<Figures, Figures> open(const QString& file) {
        openScreen(file); // warm-up
        std::vector<double> frames;
        std::vector<double> restarts;
        for (int i = 0; i < runs; ++i) {
            close();
            waitUntil([] { return false; }, 50ms); // the closing's frames and requests land
            QElapsedTimer clock;
            double restart = 0;
            const auto connection = QObject::connect(
                &m_handler.player(), &AbstractMediaPlayer::bufferingChanged, [&](bool buffering) {
                    if (!buffering && restart == 0) {
                        restart = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                    }
                });
            clock.start();
            auto* video = qobject_cast<MpvVideoItem*>(findVideo(openScreen(file)));
            if (video == nullptr ||
                !waitUntil([&] { return video->videoFramesRendered() > 0; }, 10s)) {
                std::fprintf(stderr, "the screen drew no video frame\n");
            }
            frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            waitUntil([&] { return restart > 0; }, 10s);
            QObject::disconnect(connection);
            restarts.push_back(restart);
            waitUntil([&] { return !state()->loading(); }, 10s);
        }
        return {figures(frames), figures(restarts)};
    }

    // From a key press on the open screen to the next frame the window shows after the state
    // changed (the controls shown, the time label moved, the play symbol switched).
    Figures key(const QString& file, Qt::Key key) {
        if (!m_page) {
            openScreen(file);
            waitUntil([&] { return !state()->loading(); }, 10s);
        }
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            bool changed = false;
            double at = 0;
            QElapsedTimer clock;
            const auto onChange = [&] { changed = true; };
            const auto c1 = QObject::connect(state(), &PlayerScreenState::changed, onChange);
            const auto c2 =
                QObject::connect(state()->controls(), &PlayerControlsState::changed, onChange);
            const auto c3 =
                QObject::connect(state()->controls(), &PlayerControlsState::timeChanged, onChange);
            const auto c4 = QObject::connect(&m_window, &QQuickWindow::frameSwapped, [&] {
                if (changed && at == 0 && clock.isValid()) {
                    at = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                }
            });
            // The controls hidden first, so every press has something to show; what that
            // toggle changed and drew is not the key's.
            state()->toggleControls();
            waitUntil([] { return false; }, 250ms);
            changed = false;
            at = 0;
            clock.start();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&m_window, &press);
            QCoreApplication::sendEvent(&m_window, &release);
            waitUntil([&] { return at > 0; }, 5s);
            for (const auto& c : {c1, c2, c3, c4}) {
                QObject::disconnect(c);
            }
            samples.push_back(at);
            waitUntil([] { return false; }, 100ms);
        }
        return figures(samples);
    }

    // The closes so far (see close()).
    Figures closes() const { return figures(m_closes); }

    // A file opened from outside while a video plays: the home screen closes every page above
    // the first (the navigator's pop to the first page, the pages leaving through the program's
    // page transitions) before it opens the file. Records the time from that call until the
    // shared player reports that it stopped playing (what the file's open waits for).
    Figures popToRootCloses(const QString& file) {
        close();
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                          "Item {\n"
                          "    StackView { id: stack; anchors.fill: parent; initialItem: Item {}\n"
                          "        pushEnter: transitions.enter; pushExit: transitions.exit\n"
                          "        popEnter: transitions.enter; popExit: transitions.exit }\n"
                          "    GlassPageTransitions { id: transitions }\n"
                          "    NavigatorHost { stack: stack }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        root->setParentItem(m_window.contentItem());
        root->setSize(QSizeF(1280, 720));
        Navigator& navigator = Navigator::instance();
        std::vector<double> samples;
        for (int i = 0; i < runs + 1; ++i) { // the first is a warm-up
            const QList<PlayItem> items{PlayItem::asset(std::make_shared<VideoFile>(file))};
            QCoro::Task<QVariant> pushed = navigator.push(
                QStringLiteral("PlayerScreen"),
                {{QStringLiteral("items"), PlayerScreenState::itemsValue(items)},
                 {QStringLiteral("startIndex"), 0}},
                Navigator::Entry::Immediate);
            waitUntil([&] { return navigator.depth() == 2; }, 10s);
            QPointer<MpvVideoItem> video = qobject_cast<MpvVideoItem*>(findVideo(root.get()));
            if (video.isNull() ||
                !waitUntil([&] { return video && video->videoFramesRendered() > 0; }, 10s)) {
                std::fprintf(stderr, "the pushed screen drew no video frame\n");
            }
            waitUntil([] { return false; }, 300ms); // playing
            double stoppedAt = 0;
            QElapsedTimer clock;
            const auto connection = QObject::connect(
                &m_handler.player(), &AbstractMediaPlayer::playingChanged, [&](bool playing) {
                    if (!playing && stoppedAt == 0) {
                        stoppedAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                    }
                });
            clock.start();
            navigator.popToRoot();
            if (!waitUntil([&] { return stoppedAt > 0; }, 10s)) {
                std::fprintf(stderr, "the pop to the home screen did not stop the player\n");
            }
            QObject::disconnect(connection);
            if (i > 0) {
                samples.push_back(stoppedAt);
            }
            runTask(std::move(pushed));
            waitUntil([&] { return video.isNull(); }, 10s);
            waitUntil([] { return false; }, 50ms);
        }
        return figures(samples);
    }

private:
    PlayerScreenState* state() const {
        return m_page->property("screenState").value<PlayerScreenState*>();
    }

    QQuickItem* openScreen(const QString& file) {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Vexalune\nPlayerScreen {}", QUrl());
        const QList<PlayItem> items{PlayItem::asset(std::make_shared<VideoFile>(file))};
        // As the tap does (playItems): the video starts loading before the page is made.
        player_preload::start(m_handler, items.first());
        m_page.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("items"), PlayerScreenState::itemsValue(items)},
             {QStringLiteral("startIndex"), 0}})));
        if (!m_page) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        m_page->setParentItem(m_window.contentItem());
        m_page->setSize(QSizeF(1280, 720));
        m_page->forceActiveFocus();
        return m_page.get();
    }

    // The player screen closed as the back key closes it (its back guard), its page left on
    // screen for the page transition (300 ms) as the window's page stack does, then gone;
    // records the time from the page's end until the shared player has stopped (what a quick
    // re-open waits for).
    void close() {
        if (m_page) {
            state()->maybePop();
            waitUntil([] { return false; }, 300ms);
            QElapsedTimer clock;
            clock.start();
            m_page.reset();
            runTask(m_handler.player().stop());
            m_closes.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        runTask(m_handler.player().stop());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences =
        Preferences::open(m_dir.filePath(QStringLiteral("preferences.sqlite3")));
    PlaybackAudioHandler m_handler;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_page;
    std::vector<double> m_closes;
};

// A library video under a name and length of its own, over a generated file (the menu's queue).
class NamedAsset : public bench::FileAsset {
public:
    NamedAsset(QString path, const QString& name, qint64 seconds) : FileAsset(std::move(path)) {
        id = QStringLiteral("/videos/") + name;
        title = name;
        kind = MediaKind::Video;
        durationSeconds = seconds;
    }
};

// The player menu and its sheets: the player screen with a queue of library videos, under the
// popup host, as the program lays out its window.
// A cast that the receiver takes at once (the pictures of the overlay).
class TakenCast final : public PlayerCast {
public:
    QCoro::Task<void> start(std::optional<QString>, std::chrono::microseconds, QString,
                            std::optional<QUrl>) override {
        co_return;
    }
    QCoro::Task<void> play() override { co_return; }
    QCoro::Task<void> pause() override { co_return; }
    QCoro::Task<void> stop() override { co_return; }
};

class MenuBench {
public:
    // The search the cast device picker runs; `takenCasts` casts to nobody.
    explicit MenuBench(CastDevicePickerState::Discover discover = {}, bool takenCasts = false)
        : m_handler(std::make_unique<MediaPlayer>(
              MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = QStringLiteral("null")})) {
        Preferences::setInstance(m_preferences.get());
        PlayerScreenServices services = PlayerScreenServices::defaults();
        services.desktop = true;
        services.setFullscreen = [](bool) -> QCoro::Task<void> { co_return; };
        if (!discover) {
            // Nothing found after a second, and nothing sent on the machine's network.
            discover = []() -> QCoro::Task<QList<CastTarget>> {
                co_await QCoro::sleepFor(1s);
                co_return {};
            };
        }
        services.pickCastDevice = [discover] {
            return pickCastDevice(CastPickerTheme::Dark, discover);
        };
        if (takenCasts) {
            services.makeCast = [](const CastTarget&) -> std::shared_ptr<PlayerCast> {
                return std::make_shared<TakenCast>();
            };
        }
        PlayerScreenState::setSharedForTesting(&m_handler, &services);
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_window.resize(1280, 720);
        m_window.show();
    }
    ~MenuBench() {
        m_root.reset();
        runTask(m_handler.player().stop());
        PlayerScreenState::setSharedForTesting(nullptr, nullptr);
        Preferences::setInstance(nullptr);
    }

    // Opens the screen on four library videos over `file`, the second one playing.
    bool open(const QString& file) {
        const QList<PlayItem> items{
            PlayItem::asset(
                std::make_shared<NamedAsset>(file, QStringLiteral("Harbour at dawn.mkv"), 754)),
            PlayItem::asset(
                std::make_shared<NamedAsset>(file, QStringLiteral("Test pattern, 1080p.mp4"), 10)),
            PlayItem::asset(
                std::make_shared<NamedAsset>(file, QStringLiteral("Mountain pass.mp4"), 2712)),
            PlayItem::asset(
                std::make_shared<NamedAsset>(file, QStringLiteral("Night train.webm"), 0)),
        };
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Vexalune\n"
                          "Item {\n"
                          "  id: top\n"
                          "  property var items\n"
                          "  property alias page: page\n"
                          "  Item { id: scene; anchors.fill: parent\n"
                          "    PlayerScreen { id: page; anchors.fill: parent; items: top.items;\n"
                          "                   startIndex: 1 } }\n"
                          "  GlassPopupHost { anchors.fill: parent; scene: scene }\n"
                          "}",
                          QUrl());
        m_root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("items"), PlayerScreenState::itemsValue(items)}})));
        if (!m_root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        m_root->setParentItem(m_window.contentItem());
        m_root->setSize(QSizeF(1280, 720));
        return waitUntil([&] { return !state()->loading() && player().state().playing; }, 10s);
    }

    PlayerScreenState* state() const {
        return m_root->property("page")
            .value<QQuickItem*>()
            ->property("screenState")
            .value<PlayerScreenState*>();
    }
    AbstractMediaPlayer& player() { return m_handler.player(); }
    QQuickItem* find(const QString& name) const { return findItem(m_window.contentItem(), name); }

    void settle(std::chrono::milliseconds time) {
        waitUntil([] { return false; }, time);
    }
    // A click at the middle of the item, scrolled into its list's view first.
    void click(QQuickItem* item) {
        if (item == nullptr) {
            std::fprintf(stderr, "nothing to click\n");
            return;
        }
        scrollTo(item);
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&m_window, Qt::LeftButton, {}, at.toPoint());
    }
    void clickNamed(const QString& name) { click(find(name)); }
    void escape() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window, &press);
        QCoreApplication::sendEvent(&m_window, &release);
    }
    // Escape once for each open sheet (the sleep sheet stacks over the menu), then until every
    // sheet has gone: no escape reaches the screen, which would leave.
    void closeSheets() {
        PlayerSheets* sheets = state()->sheets();
        while (sheets->openSheets() > 0) {
            const int open = sheets->openSheets();
            escape();
            waitUntil([&] { return sheets->openSheets() < open; }, 5s);
        }
        settle(100ms);
    }

    // Milliseconds from `act` to the swap of the first frame whose scene had `name` shown. The
    // scene is read while the render loop synchronises it (the UI thread waits then), and the
    // time taken when that frame has been swapped, whichever render loop runs.
    double toFrame(const QString& name, const std::function<void()>& act) {
        std::atomic<bool> synced{false};
        std::atomic<qint64> at{0};
        QElapsedTimer clock;
        const auto sync = QObject::connect(
            &m_window, &QQuickWindow::afterSynchronizing, &m_window,
            [&] {
                QQuickItem* item = find(name);
                if (item != nullptr && item->isVisible() && item->height() > 0) {
                    synced = true;
                }
            },
            Qt::DirectConnection);
        const auto swap = QObject::connect(
            &m_window, &QQuickWindow::frameSwapped, &m_window,
            [&] {
                if (synced && at == 0) {
                    at = clock.nsecsElapsed();
                }
            },
            Qt::DirectConnection);
        clock.start();
        act();
        if (!waitUntil([&] { return at > 0; }, 5s)) {
            std::fprintf(stderr, "%s never showed\n", qPrintable(name));
        }
        QObject::disconnect(sync);
        QObject::disconnect(swap);
        return static_cast<double>(at.load()) / 1e6;
    }

    void showControls() {
        state()->showControlsBriefly();
        settle(300ms);
    }
    // The menu opened by its button and fully shown.
    void openMenu() {
        showControls();
        clickNamed(QStringLiteral("menuButton"));
        waitUntil([&] { return find(QStringLiteral("playerMenu")) != nullptr; }, 5s);
        settle(400ms);
    }

    // Escape until the cast device picker has gone.
    void closePicker() {
        while (find(QStringLiteral("castDevicePicker")) != nullptr) {
            escape();
            waitUntil([&] { return find(QStringLiteral("castDevicePicker")) == nullptr; }, 2s);
        }
        settle(100ms);
    }

    // The menu's "Cast to TV" to the picker's first frame.
    Figures castPickerOpening() {
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            openMenu();
            QQuickItem* item = find(QStringLiteral("menuCast"));
            scrollTo(item);
            samples.push_back(toFrame(QStringLiteral("castDevicePicker"), [&] { click(item); }));
            settle(350ms);
            closePicker();
        }
        return figures(samples);
    }

    // The picker opened from the menu, showing the row of the receiver named so once its search
    // listed it.
    QQuickItem* pickerRow(const QString& name) {
        openMenu();
        clickNamed(QStringLiteral("menuCast"));
        QQuickItem* found = nullptr;
        waitUntil(
            [&] {
                for (int i = 0; i < 8 && found == nullptr; ++i) {
                    QQuickItem* row = find(QStringLiteral("castTarget%1").arg(i));
                    if (row != nullptr && row->property("text").toString() == name) {
                        found = row;
                    }
                }
                return found != nullptr;
            },
            10s);
        settle(300ms);
        return found;
    }

    // "More options" to the menu's first frame.
    Figures menuOpening() {
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            showControls();
            QQuickItem* button = find(QStringLiteral("menuButton"));
            samples.push_back(toFrame(QStringLiteral("playerMenu"), [&] { click(button); }));
            settle(350ms);
            closeSheets();
        }
        return figures(samples);
    }

    // A menu row to the first frame of the sheet it opens.
    Figures sheetOpening(const QString& row, const QString& sheet) {
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            openMenu();
            QQuickItem* item = find(row);
            scrollTo(item);
            samples.push_back(toFrame(sheet, [&] { click(item); }));
            settle(350ms);
            closeSheets();
        }
        return figures(samples);
    }

    // An equaliser chip to libmpv reading back a chain other than the one before: the presets
    // and the custom bands in turn, each different from the last, while the video plays. The
    // reads queue behind the chip's "af" command on the player's one libmpv handle.
    Figures chipToChain() {
        state()->equaliser()->gains()->setGains({4, 2, 0, -2, 3});
        runTask(player().setLoop(LoopMode::File));
        runTask(player().play());
        openMenu();
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            const int chip = 1 + i % PlayerEqualiser::kCustomChip; // bass .. night, custom
            QQuickItem* item = find(QStringLiteral("eqChip%1").arg(chip));
            scrollTo(item);
            const QString before = chain();
            bool applied = false;
            const auto done = QObject::connect(state()->equaliser(), &PlayerEqualiser::applied,
                                               [&](bool) { applied = true; });
            QElapsedTimer clock;
            clock.start();
            click(item);
            QString now = chain();
            while ((now == before || now.trimmed().isEmpty()) && clock.elapsed() < 5000) {
                now = chain();
            }
            samples.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            waitUntil([&] { return applied; }, 5s);
            QObject::disconnect(done);
            if (state()->equaliser()->failed()) {
                std::fprintf(stderr, "chip %d: the equaliser failed\n", chip);
            }
            settle(150ms);
        }
        closeSheets();
        runTask(state()->equaliser()->setEq(EqPreset::normal, false));
        runTask(player().setLoop(LoopMode::None));
        runTask(player().pause());
        return figures(samples);
    }

    // The window as it shows after a moment, saved.
    void shot(const QString& folder, const char* name) {
        settle(700ms);
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        m_window.grabWindow().save(path);
        std::printf("saved %s\n", qPrintable(path));
    }

    QString chain() { return runTask(player().mpv()->propertyText(QStringLiteral("af"))); }

    QQuickWindow& window() { return m_window; }
    // The page takes the window's size, as the program's root does.
    void fitToWindow() { m_root->setSize(m_window.size()); }

    // Scrolls the list holding `item` until the item lies wholly inside the window.
    void scrollTo(QQuickItem* item) {
        if (item == nullptr) {
            return;
        }
        QQuickItem* list = item->parentItem();
        while (list != nullptr && !list->inherits("QQuickFlickable")) {
            list = list->parentItem();
        }
        if (list == nullptr) {
            return;
        }
        const QRectF inList = item->mapRectToItem(list, item->boundingRect());
        const QRectF inWindow = list->mapRectToScene(list->boundingRect())
                                    .intersected(QRectF(0, 0, m_window.width(), m_window.height()));
        const double visibleHeight = inWindow.height();
        double overhang = inList.bottom() - visibleHeight;
        if (inList.top() < 0) {
            overhang = inList.top();
        }
        if (overhang > 0 || inList.top() < 0) {
            const double contentY = list->property("contentY").toDouble();
            const double most = list->property("contentHeight").toDouble() - list->height();
            list->setProperty("contentY",
                              std::clamp(contentY + overhang + 8, 0.0, std::max(0.0, most)));
            settle(50ms);
        }
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences =
        Preferences::open(m_dir.filePath(QStringLiteral("preferences.sqlite3")));
    PlaybackAudioHandler m_handler;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
};

// The README's pictures, each from the running screen as a user reaches it.
void takeShots(MenuBench& bench, const QString& folder) {
    QDir().mkpath(folder);
    PlayerScreenState* state = bench.state();
    runTask(bench.player().seek(4200ms));
    runTask(bench.player().pause());
    bench.settle(300ms);

    // The menu with a countdown running, the bass preset and a boosted volume.
    state->sleepTimer()->chooseMinutes(30);
    runTask(state->equaliser()->setEq(EqPreset::bass));
    runTask(bench.player().setVolume(150));
    bench.openMenu();
    bench.shot(folder, "player-menu.png");

    // The custom bands, chosen by their chip.
    state->equaliser()->gains()->setGains({4.5, 2, 0, -2.5, 3});
    bench.clickNamed(QStringLiteral("eqChip%1").arg(PlayerEqualiser::kCustomChip));
    waitUntil([&] { return state->equaliser()->custom(); }, 5s);
    bench.scrollTo(bench.find(QStringLiteral("eqBands")));
    bench.shot(folder, "player-equaliser.png");

    // The sleep sheet over the menu, the end of this video chosen.
    state->sleepTimer()->chooseAtEnd();
    bench.clickNamed(QStringLiteral("menuSleep"));
    bench.shot(folder, "player-sleep.png");
    bench.closeSheets();

    // Picture and sync with the picture brightened, more saturated and the sound late.
    bench.openMenu();
    bench.clickNamed(QStringLiteral("menuPicture"));
    waitUntil([&] { return bench.find(QStringLiteral("pictureSheet")) != nullptr; }, 5s);
    state->picture()->setAdjustment(PlayerPicture::Brightness, 15);
    state->picture()->setAdjustment(PlayerPicture::Saturation, 30);
    for (int i = 0; i < 3; ++i) {
        bench.clickNamed(QStringLiteral("delayPlus"));
    }
    bench.shot(folder, "player-picture.png");
    bench.clickNamed(QStringLiteral("pictureReset"));
    bench.closeSheets();

    // The queue, the second of four playing.
    bench.openMenu();
    bench.clickNamed(QStringLiteral("menuQueue"));
    bench.shot(folder, "player-queue.png");
    bench.closeSheets();

    // The bookmarks of the playing video.
    const QString id = state->currentItem().id();
    for (const double at : {12'000.0, 95'500.0, 241'000.0}) {
        runTask(VideoMemoryStore::addBookmark(id, VideoMemoryStore::Position(at)));
    }
    bench.openMenu();
    bench.clickNamed(QStringLiteral("menuBookmarks"));
    bench.shot(folder, "player-bookmarks.png");
    bench.closeSheets();

    // A drag across the playing picture, held still until the controls that the mouse's
    // movement showed have hidden again: the seek indicator alone over the video.
    runTask(bench.player().seek(1000ms));
    runTask(bench.player().play());
    QTest::mousePress(&bench.window(), Qt::LeftButton, {}, QPoint(300, 400));
    // 50 of 1280 pixels: about 5 s of the drag's 2 minutes across the width.
    for (int x = 305; x <= 350; x += 5) {
        QTest::mouseMove(&bench.window(), QPoint(x, 402));
        bench.settle(5ms);
    }
    waitUntil([&] { return !state->controlsVisible(); }, 6s);
    bench.shot(folder, "player-seek.png");
    QTest::mouseRelease(&bench.window(), Qt::LeftButton, {}, QPoint(350, 402));
    runTask(bench.player().pause());
    bench.settle(300ms);
}

// A Cast receiver and two DLNA renderers, as the picker's search lists them.
QList<CastTarget> shownReceivers() {
    const auto renderer = [](const QString& name, const QString& host) {
        UpnpDevice device;
        device.name = name;
        device.udn = QStringLiteral("uuid:") + name;
        device.avTransport = UpnpService{
            QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1"),
            QUrl(QStringLiteral("http://%1:49152/upnp/control/rendertransport1").arg(host))};
        return CastTarget::forDlna(device);
    };
    return {CastTarget::forChromecast(ChromecastDevice{QStringLiteral("Living Room"),
                                                       QStringLiteral("192.168.1.20"), 8009}),
            renderer(QStringLiteral("Bedroom TV"), QStringLiteral("192.168.1.31")),
            renderer(QStringLiteral("Kitchen speaker"), QStringLiteral("192.168.1.44"))};
}

// The cast device picker with what it found, and the overlay of a cast to its first row.
void takeCastShots(MenuBench& bench, const QString& folder) {
    QQuickItem* row = bench.pickerRow(QStringLiteral("Living Room"));
    bench.shot(folder, "player-cast-picker.png");
    bench.click(row);
    waitUntil([&] { return bench.find(QStringLiteral("castOverlay")) != nullptr; }, 5s);
    bench.shot(folder, "player-cast-overlay.png");
    bench.state()->stopCast();
    bench.settle(300ms);
}

// Picture-in-picture from the menu's row: the whole screen, the window floating in its corner.
void takePipShot(MenuBench& bench, const QString& folder) {
    PlayerScreenState* state = bench.state();
    runTask(bench.player().play());
    state->enterPip();
    waitUntil([&] { return state->pip(); }, 5s);
    bench.settle(300ms);
    bench.fitToWindow();
    bench.settle(700ms);
    const QString path = QDir(folder).filePath(QStringLiteral("player-pip.png"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("saved %s\n", qPrintable(path));
    state->leavePip();
    waitUntil([&] { return !state->pip(); }, 5s);
    bench.fitToWindow();
    runTask(bench.player().pause());
}

// The renderer's transport state (GetTransportInfo).
QString transportState(const UpnpDevice& renderer) {
    const XmlElement answer =
        runTask(Upnp::_call(*renderer.avTransport, UpnpNames::action::getTransportInfo,
                            {{UpnpNames::argument::instanceId, UpnpNames::value::instanceZero}}));
    const auto state = answer.firstDescendant(QStringLiteral("CurrentTransportState"));
    return state ? state->content() : QString();
}

// In the test network: a click on gmediarender's row of the picker to the renderer reporting
// PLAYING, polled every 5 ms; the cast is stopped between runs.
int measureCast(const QString& file) {
    if (qgetenv("VEXALUNE_TEST_NETWORK") != "1") {
        std::fprintf(stderr,
                     "--cast runs only in the test network (tests/peers/in_test_network.sh)\n");
        return 1;
    }
    const QString name = QStringLiteral("Vexalune Bench Renderer");
    testing_support::UpnpPeers peers;
    const QString failure =
        peers.addRenderer(name, 49498, QStringLiteral("uuid:5e7a1f00-0000-4000-8000-000000000008"));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    const QList<UpnpDevice> devices =
        runTask(Upnp::describe(QUrl(QStringLiteral("http://127.0.0.2:49498/description.xml"))));
    if (devices.size() != 1) {
        std::fprintf(stderr, "the renderer did not describe itself\n");
        return 1;
    }
    const UpnpDevice renderer = devices[0];
    UpnpSearchOptions upnp;
    upnp.gap = 100ms;
    upnp.listen = 800ms;
    ChromecastSearchOptions chromecast;
    chromecast.gap = 100ms;
    chromecast.listen = 800ms;
    std::vector<double> samples;
    {
        MenuBench bench([searches = CastSearches::lan(upnp, chromecast)] {
            return CastTarget::discover(searches);
        });
        if (!bench.open(file)) {
            std::fprintf(stderr, "the player screen did not open the file\n");
            return 1;
        }
        runTask(bench.player().pause());
        for (int i = 0; i < runs; ++i) {
            QQuickItem* row = bench.pickerRow(name);
            if (row == nullptr) {
                std::fprintf(stderr, "the picker did not list the renderer\n");
                return 1;
            }
            QElapsedTimer clock;
            clock.start();
            bench.click(row);
            while (transportState(renderer) != u"PLAYING" && clock.elapsed() < 15000) {
                bench.settle(5ms);
            }
            samples.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            bench.state()->stopCast();
            waitUntil([&] { return transportState(renderer) == u"STOPPED"; }, 10s);
            bench.settle(200ms);
        }
    }
    const Figures playing = figures(samples);
    std::printf("casting to gmediarender, %d runs, milliseconds\n", runs);
    std::printf("%-34s %10s %10s\n", "measure", "p50", "p95");
    std::printf("%-34s %10.1f %10.1f\n", "picker row to the renderer PLAYING", playing.p50,
                playing.p95);
    std::printf("goal: p95 within 1 s\n");
    std::fprintf(stderr, "%s", qPrintable(peers.stop()));
    return 0;
}

void row(const char* measure, Figures ours, Figures theirs) {
    std::printf("%-26s %10.1f %10.1f %12.1f %12.1f %8.2fx\n", measure, ours.p50, ours.p95,
                theirs.p50, theirs.p95, theirs.p50 > 0 ? ours.p50 / theirs.p50 : 0.0);
}

// Through the player screen, against our raw player's open.
void screenFigures(const QString& file, Figures ourOpen, Figures ourRestart) {
    ScreenPlayer screen;
    const auto [screenOpen, screenRestart] = screen.open(file);
    std::printf("\nthrough the player screen, %d runs each, milliseconds\n", runs);
    std::printf("%-26s %10s %10s %12s %12s %9s\n", "measure", "screen p50", "screen p95",
                "raw p50", "raw p95", "ratio");
    row("tile tap to first frame", screenOpen, ourOpen);
    row("tile tap to restart", screenRestart, ourRestart);
    const Figures closing = screen.closes();
    std::printf("%-26s %10.1f %10.1f   (the page gone to the shared player stopped)\n",
                "page closed to stopped", closing.p50, closing.p95);
    const Figures popped = screen.popToRootCloses(file);
    std::printf("%-26s %10.1f %10.1f   (a file opened from outside: the pop to the home "
                "screen to the shared player stopped)\n",
                "pop-to-root to stopped", popped.p50, popped.p95);
    std::printf("%-26s %10s %10s\n", "key to visible change", "p50", "p95");
    for (const auto& [name, key] :
         {std::pair{"Space", Qt::Key_Space}, std::pair{"Right arrow", Qt::Key_Right},
          std::pair{"M", Qt::Key_M}, std::pair{"Up arrow", Qt::Key_Up}}) {
        const Figures figures = screen.key(file, key);
        std::printf("%-26s %10.1f %10.1f\n", name, figures.p50, figures.p95);
    }
    std::printf("goals: tile tap within 1.3x of the raw open (ratio column); the pop to the "
                "home screen to stopped within 10 ms (p95); a key within two frames (33 ms "
                "at 60 Hz)\n");
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    qputenv("VEXALUNE_MPV_AO", "null");
    QString shots;
    bool cast = false;
    bool screenOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--shots" && i + 1 < argc) {
            shots = QString::fromLocal8Bit(argv[i + 1]);
        }
        if (QByteArray(argv[i]) == "--cast") {
            cast = true;
        }
        if (QByteArray(argv[i]) == "--screen") {
            screenOnly = true;
        }
    }

    const QString file = testing_support::PlayerMediaFixtures::instance().video1080p(10);
    if (file.isEmpty()) {
        return 1;
    }
    if (!shots.isEmpty()) {
        // The seek previews' frames from the host's frames channel, as in the program.
        engine::LocalMessengerPair messengers;
        FramesChannelHost frames(messengers.host());
        FrameService::useMessenger(&messengers.app());
        const auto noMessenger = qScopeGuard([] { FrameService::useMessenger(nullptr); });
        {
            MenuBench bench;
            if (!bench.open(file)) {
                std::fprintf(stderr, "the player screen did not open the file\n");
                return 1;
            }
            takeShots(bench, shots);
        }
        // One bench at a time: each installs its own preferences store.
        MenuBench casting([]() -> QCoro::Task<QList<CastTarget>> { co_return shownReceivers(); },
                          /*takenCasts=*/true);
        // The window answers picture-in-picture as the program's does.
        PipWindowHost pip(messengers.host(), casting.window());
        PipService::useMessenger(&messengers.app());
        const auto noPip = qScopeGuard([] { PipService::useMessenger(nullptr); });
        if (!casting.open(file)) {
            std::fprintf(stderr, "the player screen did not open the file\n");
            return 1;
        }
        runTask(casting.player().pause());
        takeCastShots(casting, shots);
        takePipShot(casting, shots);
        return 0;
    }
    if (cast) {
        return measureCast(file);
    }
    // Gone before the player screen's measures: its window, left open, redraws beside each of
    // the screen's opens, which the raw opens had not had to share the processors with.
    auto ours = std::make_unique<OurPlayer>();
    const auto [ourOpen, ourRestart] = ours->open(file);
    if (screenOnly) {
        ours.reset();
        screenFigures(file, ourOpen, ourRestart);
        return 0;
    }
    const Figures ourKeyframe = ours->seek(file, "absolute+keyframes");
    const Figures ourExact = ours->seek(file, "absolute+exact");
    ours.reset();

    CommandLinePlayer mpv;
    if (!mpv.start()) {
        std::fprintf(stderr, "the mpv command could not be started\n");
        return 1;
    }
    const Figures theirOpen = mpv.open(file);
    const Figures theirKeyframe = mpv.seek(file, 10.0, "absolute+keyframes");
    const Figures theirExact = mpv.seek(file, 10.0, "absolute+exact");

    std::printf("1080p H.264, %d runs each, milliseconds\n", runs);
    std::printf("%-26s %10s %10s %12s %12s %9s\n", "measure", "ours p50", "ours p95", "mpv p50",
                "mpv p95", "ratio");
    row("open to first frame", ourOpen, theirOpen);
    row("open to playback restart", ourRestart, theirOpen);
    row("keyframe seek", ourKeyframe, theirKeyframe);
    row("exact seek", ourExact, theirExact);
    std::printf("goals: first frame under 150 ms and within 1.2x of mpv; keyframe seek under "
                "60 ms\n");

    screenFigures(file, ourOpen, ourRestart);

    MenuBench menu;
    if (!menu.open(file)) {
        std::fprintf(stderr, "the player screen did not open the file\n");
        return 1;
    }
    const Figures chip = menu.chipToChain();
    runTask(menu.player().pause());
    const Figures menuSheet = menu.menuOpening();
    const Figures castPicker = menu.castPickerOpening();
    const std::pair<const char*, Figures> sheets[] = {
        {"Sleep timer row to sheet",
         menu.sheetOpening(QStringLiteral("menuSleep"), QStringLiteral("sleepSheet"))},
        {"Queue row to sheet",
         menu.sheetOpening(QStringLiteral("menuQueue"), QStringLiteral("queueSheet"))},
        {"Picture & sync row to sheet",
         menu.sheetOpening(QStringLiteral("menuPicture"), QStringLiteral("pictureSheet"))},
        {"Bookmarks row to sheet",
         menu.sheetOpening(QStringLiteral("menuBookmarks"), QStringLiteral("bookmarksSheet"))},
    };
    std::printf("\nthe menu and its sheets, %d runs each, milliseconds\n", runs);
    std::printf("%-34s %10s %10s\n", "measure", "p50", "p95");
    std::printf("%-34s %10.1f %10.1f\n", "More options to the menu", menuSheet.p50, menuSheet.p95);
    for (const auto& [name, figures] : sheets) {
        std::printf("%-34s %10.1f %10.1f\n", name, figures.p50, figures.p95);
    }
    std::printf("%-34s %10.1f %10.1f\n", "equaliser chip to the new af chain", chip.p50, chip.p95);
    std::printf("%-34s %10.1f %10.1f\n", "Cast to TV to the picker", castPicker.p50,
                castPicker.p95);
    std::printf("goals: the menu and each sheet within 100 ms of the click (p95); a chip's chain "
                "within 100 ms (p95)\n");
    return 0;
}
