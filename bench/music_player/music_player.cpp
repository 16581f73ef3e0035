// The music player screen in a real window over a real music controller on libmpv (null
// output), the music section's songs coming from the desktop scan of generated MP3s that a
// stand-in host describes; each song has its cover and a spectrum (as the host gives them) and
// synced lyrics beside it. Prints:
//  1. a song tapped in the Songs tab to the first frame that shows the player screen with that
//     song's title (goal p95 <= 150 ms), 20 taps;
//  2. one position tick's work on the UI thread with the screen open (everything the controller's
//     position change runs: the time text, the ring, the seek bar, the lyrics' following), with
//     the record and with the lyrics pane (goal p95 <= 2 ms);
//  3. the frame interval p95 with the screen open and the lyrics following, against the same
//     screen without the lyrics (the record turning) in the same run (goal <= 1.2x), frames asked
//     for continuously in both;
//  4. a fling left on the mini player to the first frame with the next song's title (goal p95
//     <= 100 ms), 20 flings;
//  5. PlayPause sent by playerctl over MPRIS on a private bus to the controller's playing state
//     changing (goal p95 <= 50 ms), 20 presses; beside it playerctl's own round trip (a status
//     query, start to exit) for reference.
// Run it from the release build: xvfb-run -a -s "-screen 0 1280x800x24"
// build/release/bench/music_player

#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/media/audio_spectrum.h"
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/music_tab_state.h"
#include "app/platform/media_player.h"
#include "app/platform/preferences.h"
#include "app/player/mpris_service.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"
#include "app/shell/navigator.h"

#include "engine/local_messenger_pair.h"

#include "bench/bench_figures.h"
#include "bench/event_wait.h"
#include "support/fake_desktop_host.h"
#include "support/find_item.h"
#include "support/media_fixtures.h"
#include "support/private_bus.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using bench::waitFor;

constexpr int kSongs = 6;
constexpr int kSeconds = 60;
constexpr int kSamples = 20;

QString titleOf(int n) {
    return u"Night song %1"_s.arg(n);
}

// A 720 px cover: a gradient with a disc, as JPEG.
QByteArray coverArt() {
    QImage image(720, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 720, 720);
    gradient.setColorAt(0, QColor(0xE0, 0x40, 0x60));
    gradient.setColorAt(1, QColor(0x30, 0x40, 0xC0));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(0xF0, 0xD0, 0x60));
    painter.drawEllipse(QPoint(360, 300), 160, 160);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// 32 bands every 40 ms over the whole song, with a hump that moves.
AudioSpectrum songSpectrum() {
    QByteArray bytes = QByteArray::fromHex("00009c40") + char(32);
    for (int frame = 0; frame < kSeconds * 25; ++frame) {
        for (int band = 0; band < 32; ++band) {
            const double hump = std::exp(-std::pow((band - (frame % 32)) / 5.0, 2.0));
            bytes.append(char(int(40 + 215 * hump)));
        }
    }
    return *AudioSpectrum::parse(bytes);
}

// One synced line a second.
QByteArray syncedLyrics(int n) {
    QByteArray text;
    for (int second = 0; second < kSeconds; ++second) {
        text += u"[%1:%2.00]Line %3 of the night, verse %4\n"_s.arg(second / 60, 2, 10, QChar(u'0'))
                    .arg(second % 60, 2, 10, QChar(u'0'))
                    .arg(second + 1)
                    .arg(n)
                    .toUtf8();
    }
    return text;
}

QQuickItem* withText(QQuickItem* from, const QString& text) {
    if (!from || !from->isVisible()) {
        return nullptr;
    }
    if (from->inherits("QQuickText") && from->property("text") == text) {
        return from;
    }
    for (QQuickItem* child : from->childItems()) {
        if (QQuickItem* found = withText(child, text)) {
            return found;
        }
    }
    return nullptr;
}

// Visible and not fully transparent, itself and every item above it.
bool shown(const QQuickItem* item) {
    for (const QQuickItem* up = item; up; up = up->parentItem()) {
        if (!up->isVisible() || up->opacity() <= 0.0) {
            return false;
        }
    }
    return item != nullptr;
}

QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The time from `act` to the first frame after which `done` holds (-1 when none came in 5 s).
double toFrame(QQuickView& view, const std::function<void()>& act,
               const std::function<bool()>& done) {
    QElapsedTimer clock;
    double at = -1;
    QObject context;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &context, [&] {
        if (at < 0 && done()) {
            at = bench::elapsedMs(clock);
        }
    });
    clock.start();
    act();
    waitFor([&] { return at >= 0; }, 5s);
    return at;
}

void print(const char* measure, const std::vector<double>& samples, const char* goal, bool met) {
    const bench::Figures f = bench::figures(samples);
    std::printf("%-58s p50 %7.2f  p95 %7.2f  worst %7.2f  (%s: %s)\n", measure, f.p50, f.p95,
                f.worst, goal, met ? "met" : "MISSED");
}

class Bench {
public:
    Bench(QQuickView& view, MusicController& controller) : view_(view), controller_(controller) {}

    QQuickItem* item(const QString& name) {
        return testing_support::findItem(view_.contentItem(), name);
    }
    QQuickItem* screen() {
        QQuickItem* page = item(u"musicPlayerScreen"_s);
        return page && page->isVisible() ? page : nullptr;
    }
    bool screenShowsTitle(const QString& title) {
        QQuickItem* page = screen();
        QQuickItem* text = page ? testing_support::findItem(page, u"songTitle"_s) : nullptr;
        return text && text->property("text") == title && shown(text);
    }
    void backToTheTab() {
        Navigator::instance().popToRoot();
        waitFor([&] { return screen() == nullptr; }, 3s);
        waitFor([] { return false; }, 500ms);
    }
    // Taps the song's row in the Songs tab; the time to the screen with its title.
    double tapSong(int n) {
        QQuickItem* row = withText(view_.contentItem(), titleOf(n));
        if (!row) {
            std::fprintf(stderr, "no row for %s\n", qPrintable(titleOf(n)));
            return -1;
        }
        const QPoint at = centreOf(row);
        return toFrame(
            view_, [&] { QTest::mouseClick(&view_, Qt::LeftButton, {}, at); },
            [&] { return screenShowsTitle(titleOf(n)); });
    }
    bool settled() {
        return waitFor([&] { return controller_.playing() && !controller_.loading(); }, 10s);
    }

    QQuickView& view_;
    MusicController& controller_;
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(root.path()).filePath(u"share"_s)));
    QGuiApplication app(argc, argv);
    const std::unique_ptr<Preferences> prefs =
        Preferences::open(QDir(root.path()).filePath(u"prefs.db"_s));
    Preferences::setInstance(prefs.get());
    PlayerPrefs::reset();

    // The songs: copies of one silent MP3, each with its lyrics beside it.
    const QString music = QDir(root.path()).filePath(u"Music"_s);
    QDir().mkpath(music);
    testing_support::MediaFixtures make(root.path());
    const QString source = make.silentMp3(u"source.mp3"_s, kSeconds);
    if (source.isEmpty()) {
        std::fprintf(stderr, "ffmpeg could not make the song\n");
        return 1;
    }
    for (int n = 1; n <= kSongs; ++n) {
        const QString path = QDir(music).filePath(u"s%1.mp3"_s.arg(n));
        QFile::copy(source, path);
        QFile lrc(QDir(music).filePath(u"s%1.lrc"_s.arg(n)));
        lrc.open(QIODevice::WriteOnly);
        lrc.write(syncedLyrics(n));
    }

    engine::LocalMessengerPair pair;
    testing_support::FakeDesktopHost host(pair.host());
    host.probeAnswer = [](const QString& path) {
        const int n = QFileInfo(path).completeBaseName().mid(1).toInt();
        return testing_support::probeMap({{u"duration"_s, kSeconds * 1000},
                                          {u"title"_s, titleOf(n)},
                                          {u"artist"_s, u"Ann Berg"_s},
                                          {u"album"_s, u"Lanterns"_s}});
    };
    DesktopMedia::setActiveForTesting(true);
    DesktopMedia::setCacheFolderForTesting(QDir(root.path()).filePath(u"cache"_s));
    DesktopMedia::init({}, pair.app());
    Preferences::instance().setStringList(DesktopMediaKeys::kVideoFolders, {});
    Preferences::instance().setStringList(DesktopMediaKeys::kMusicFolders, {music});

    PlaybackAudioHandler handler(
        std::make_unique<MediaPlayer>(MediaPlayerConfig{.vo = u"null"_s, .ao = u"null"_s}));
    MusicLibrary library;
    MusicLibrary::setInstanceForTesting(&library);
    const QByteArray art = coverArt();
    const AudioSpectrum spectrum = songSpectrum();
    MusicController controller(MusicControllerServices{
        .handler = [&handler]() -> PlaybackAudioHandler& { return handler; },
        .timers = nullptr,
        .fetchAudioInfo = [&library]() -> QCoro::Task<LibraryService::AudioInfoMap> {
            co_return library.infos();
        },
        .albumArt = [art](QString, int) -> QCoro::Task<std::optional<QByteArray>> {
            co_return art;
        },
        .audioSpectrum = [spectrum](QString) -> QCoro::Task<std::optional<AudioSpectrum>> {
            co_return spectrum;
        }});
    MusicController::setInstanceForTesting(&controller);
    Navigator::instance().setHostless(false);

    // A position tick's work: from the first receiver of the controller's position change
    // (connected before anything else) to the last (connected once the screen is open).
    QElapsedTimer tickClock;
    bool timingTicks = false;
    std::vector<double> tickSamples;
    QObject::connect(&controller, &MusicController::positionChanged, &app, [&] {
        if (timingTicks) {
            tickClock.start();
        }
    });

    QQuickView view;
    view.engine()->addImportPath(u"qrc:/"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(900, 760);
    view.setSource(QUrl(u"qrc:/music_player_bench/MusicPlayerBench.qml"_s));
    if (view.status() != QQuickView::Ready) {
        std::fprintf(stderr, "the bench page did not load: %s\n",
                     qPrintable(view.errors().value(0).toString()));
        return 1;
    }
    view.show();
    auto* tab = view.rootObject()->findChild<MusicTabState*>();
    if (!tab || !waitFor([&] { return !tab->loading() && tab->songs()->count() == kSongs; }, 60s)) {
        std::fprintf(stderr, "the songs did not load\n");
        return 1;
    }
    waitFor([] { return false; }, 500ms);
    Bench bench{view, controller};

    std::printf("measure (ms)\n");
    // 1. Song tap to the screen's first frame with the title. The first tap also starts the
    //    player, so it is left out.
    std::vector<double> taps;
    double firstTap = 0;
    for (int i = 0; i <= kSamples; ++i) {
        const double ms = bench.tapSong(i % kSongs + 1);
        if (ms < 0) {
            std::fprintf(stderr, "the screen did not show song %d\n", i % kSongs + 1);
            return 1;
        }
        if (i > 0) {
            taps.push_back(ms);
        } else {
            firstTap = ms;
        }
        bench.settled();
        waitFor([] { return false; }, 400ms);
        bench.backToTheTab();
    }
    print("song tap to the player's first frame with its title", taps, "goal p95 <= 150",
          bench::figures(taps).p95 <= 150);
    std::printf("  the first tap, which also starts the player: %.2f\n", firstTap);

    // 2 and 3. The screen open (record look) on a playing song; then its lyrics pane.
    if (bench.tapSong(1) < 0 || !bench.settled()) {
        std::fprintf(stderr, "the screen did not open\n");
        return 1;
    }
    waitFor([] { return false; }, 1s);
    QObject lastTick;
    QObject::connect(&controller, &MusicController::positionChanged, &lastTick, [&] {
        if (timingTicks && tickClock.isValid()) {
            tickSamples.push_back(bench::elapsedMs(tickClock));
        }
    });
    // Frames asked for continuously, their intervals and the position ticks' work for `time`.
    const auto measureScreen = [&](std::chrono::milliseconds time) {
        std::vector<double> intervals;
        QElapsedTimer frameClock;
        QObject context;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &context, [&] {
            if (frameClock.isValid()) {
                intervals.push_back(bench::elapsedMs(frameClock));
            }
            frameClock.start();
            view.update();
        });
        tickSamples.clear();
        timingTicks = true;
        view.update();
        waitFor([] { return false; }, time);
        timingTicks = false;
        return intervals;
    };
    const std::vector<double> recordFrames = measureScreen(8s);
    const std::vector<double> recordTicks = tickSamples;

    QQuickItem* lyricsButton = bench.item(u"lyrics"_s);
    if (!lyricsButton) {
        std::fprintf(stderr, "no lyrics button\n");
        return 1;
    }
    QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(lyricsButton));
    QObject* lyricsState = nullptr;
    waitFor(
        [&] {
            QQuickItem* pane = bench.item(u"lyricsPane"_s);
            lyricsState = pane ? pane->findChild<QObject*>(u"lyricsState"_s) : nullptr;
            return lyricsState && lyricsState->property("currentIndex").toInt() >= 0;
        },
        5s);
    if (!lyricsState) {
        std::fprintf(stderr, "the lyrics did not show\n");
        return 1;
    }
    const int lineBefore = lyricsState->property("currentIndex").toInt();
    const std::vector<double> lyricsFrames = measureScreen(8s);
    const std::vector<double> lyricsTicks = tickSamples;
    const int linesFollowed = lyricsState->property("currentIndex").toInt() - lineBefore;

    print("position tick on the UI thread, the record showing", recordTicks, "goal p95 <= 2",
          bench::figures(recordTicks).p95 <= 2);
    print("position tick on the UI thread, the lyrics following", lyricsTicks, "goal p95 <= 2",
          bench::figures(lyricsTicks).p95 <= 2);
    std::printf("  (%zu and %zu ticks)\n", recordTicks.size(), lyricsTicks.size());
    const double recordP95 = bench::figures(recordFrames).p95;
    const double lyricsP95 = bench::figures(lyricsFrames).p95;
    const double ratio = recordP95 > 0 ? lyricsP95 / recordP95 : 0;
    std::printf("%-58s p95 %7.2f  (%zu frames)\n", "frame interval, the record turning", recordP95,
                recordFrames.size());
    std::printf("%-58s p95 %7.2f  (%zu frames, %d lines followed)\n",
                "frame interval, the lyrics following", lyricsP95, lyricsFrames.size(),
                linesFollowed);
    std::printf("  lyrics / record %.2fx (goal <= 1.2x: %s)\n", ratio,
                ratio <= 1.2 ? "met" : "MISSED");
    QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(lyricsButton));
    waitFor([] { return false; }, 400ms);
    bench.backToTheTab();

    // 4. A fling left on the mini player to the next song's title; repeat all, so there always
    //    is a next song.
    while (controller.repeat() != PlayRepeat::all) {
        controller.cycleRepeat();
    }
    std::vector<double> flings;
    for (int i = 0; i < kSamples; ++i) {
        QQuickItem* strip = bench.item(u"miniPlayerStrip"_s);
        QQuickItem* title = bench.item(u"miniTitle"_s);
        if (!strip || !title) {
            std::fprintf(stderr, "no mini player\n");
            return 1;
        }
        const QString next =
            controller.titleOf(controller.queue().at((controller.index() + 1) % kSongs));
        const QPoint from = centreOf(strip) + QPoint(100, 0);
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 8; ++step) {
            QTest::mouseMove(&view, from - QPoint(25 * step, 0), 10);
        }
        const double ms = toFrame(
            view, [&] { QTest::mouseRelease(&view, Qt::LeftButton, {}, from - QPoint(200, 0), 1); },
            [&] { return title->property("text") == next && shown(title); });
        if (ms < 0) {
            std::fprintf(stderr, "the fling did not change songs\n");
            return 1;
        }
        flings.push_back(ms);
        bench.settled();
        waitFor([] { return false; }, 300ms);
    }
    print("mini player fling to the next song's title shown", flings, "goal p95 <= 100",
          bench::figures(flings).p95 <= 100);

    // 5. MPRIS PlayPause from playerctl.
    testing_support::PrivateBus bus;
    if (bus.address().isEmpty()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), u"bench-mpris"_s);
    MprisService service(handler, connection);
    if (!service.start()) {
        std::fprintf(stderr, "the MPRIS service did not start\n");
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    const auto playerctl = [&](const QString& command, const std::function<bool()>& done) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(u"playerctl"_s, {u"--player=vexalune"_s, command});
        waitFor(done, 5s);
        const double ms = bench::elapsedMs(clock);
        waitFor([&] { return process.state() == QProcess::NotRunning; }, 5s);
        return done() ? ms : -1.0;
    };
    std::vector<double> presses;
    std::vector<double> queries;
    for (int i = 0; i < kSamples; ++i) {
        const bool playing = controller.playing();
        const double ms =
            playerctl(u"play-pause"_s, [&] { return controller.playing() != playing; });
        if (ms < 0) {
            std::fprintf(stderr, "PlayPause changed nothing\n");
            return 1;
        }
        presses.push_back(ms);
        waitFor([] { return false; }, 200ms);
        QProcess status;
        status.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        status.start(u"playerctl"_s, {u"--player=vexalune"_s, u"status"_s});
        waitFor([&] { return status.state() == QProcess::NotRunning; }, 5s);
        queries.push_back(bench::elapsedMs(clock));
    }
    print("MPRIS PlayPause from playerctl to the state change", presses, "goal p95 <= 50",
          bench::figures(presses).p95 <= 50);
    const bench::Figures floor = bench::figures(queries);
    std::printf("  playerctl's own round trip (status, start to exit): p50 %.2f  p95 %.2f\n",
                floor.p50, floor.p95);

    controller.stop();
    waitFor([&] { return handler.released(); }, 3s);
    view.setSource(QUrl());
    MusicController::setInstanceForTesting(nullptr);
    MusicLibrary::setInstanceForTesting(nullptr);
    DesktopMedia::resetForTesting();
    return 0;
}
