// Saving an edited tag through the song tag editor, from the save to "Tags saved": a 10 MB MP3
// with a 300 KB front cover in a music folder of its own, the real desktop scan and the real host
// side of the files channel (the grant and the atomic replace, flushed to the disk), the library
// reload included. Each of 20 saves changes the title; p50, p95 and the slowest are printed
// beside mutagen's save of the same change to a copy of the same file in the same run.
// Goals: p95 <= 150 ms; faster than mutagen.
// Run it from the release build: build/release/bench/tag_write [folder]
// (python3-mutagen installed). The files go into a temporary folder and are removed.

#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/look/snackbars.h"
#include "app/music/music_library.h"
#include "app/music/tag_editor_screen_state.h"
#include "app/platform/preferences.h"

#include "host/desktop_channel_host.h"
#include "host/platform/system_shell_services.h"

#include "engine/local_messenger_pair.h"

#include "bench/bench_figures.h"
#include "bench/noisy_jpeg.h"
#include "support/fake_window_control.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kSaves = 20;
constexpr qsizetype kCoverBytes = 300 * 1024;

bool waitFor(const std::function<bool()>& done, int limitMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// mutagen's save of a new title to the file, `saves` times; the milliseconds of each save.
std::vector<double> mutagenSaves(const QString& path, int saves) {
    const QString script =
        QStringLiteral("import sys, time\n"
                       "from mutagen import id3\n"
                       "for i in range(int(sys.argv[2])):\n"
                       "    start = time.perf_counter()\n"
                       "    tags = id3.ID3(sys.argv[1])\n"
                       "    tags.setall('TIT2', [id3.TIT2(encoding=3, text='Saved %d' % i)])\n"
                       "    tags.save(sys.argv[1], v2_version=3)\n"
                       "    print((time.perf_counter() - start) * 1000)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, path, QString::number(saves)});
    std::vector<double> times;
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        std::fprintf(stderr, "mutagen failed: %s\n", python.readAllStandardError().constData());
        return times;
    }
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            times.push_back(line.toDouble());
        }
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir temporary((argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath()) +
                            QStringLiteral("/tag-write-XXXXXX"));
    if (!temporary.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QDir base(temporary.path());
    const QString music = base.filePath(QStringLiteral("Music"));
    QDir().mkpath(music);
    testing_support::MediaFixtures make(temporary.path());
    const QString art = make.textFile(QStringLiteral("cover.jpg"), bench::noisyJpeg(kCoverBytes));
    // 128 kbps for 640 s: about 10 MB.
    const QString song = make.make(QStringLiteral("Music/song.mp3"),
                                   {QStringLiteral("-f"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("-i"),
                                    QStringLiteral("sine=frequency=440:duration=640"),
                                    QStringLiteral("-i"),
                                    art,
                                    QStringLiteral("-map"),
                                    QStringLiteral("0:a"),
                                    QStringLiteral("-map"),
                                    QStringLiteral("1"),
                                    QStringLiteral("-c:a"),
                                    QStringLiteral("libmp3lame"),
                                    QStringLiteral("-b:a"),
                                    QStringLiteral("128k"),
                                    QStringLiteral("-c:v"),
                                    QStringLiteral("copy"),
                                    QStringLiteral("-disposition:v"),
                                    QStringLiteral("attached_pic"),
                                    QStringLiteral("-metadata"),
                                    QStringLiteral("title=Start"),
                                    QStringLiteral("-id3v2_version"),
                                    QStringLiteral("3")});
    if (art.isEmpty() || song.isEmpty()) {
        std::fprintf(stderr, "cannot generate the song\n");
        return 1;
    }
    const QString mutagenCopy = base.filePath(QStringLiteral("mutagen.mp3"));
    QFile::copy(song, mutagenCopy);
    std::printf("song: %.1f MB with a %lld KB cover\n", double(QFileInfo(song).size()) / 1e6,
                qlonglong(QFileInfo(art).size() / 1024));

    auto preferences = Preferences::open(base.filePath(QStringLiteral("p.db")));
    Preferences::setInstance(preferences.get());
    preferences->setStringList(DesktopMediaKeys::kMusicFolders, {music});
    preferences->setStringList(DesktopMediaKeys::kVideoFolders, {});
    engine::LocalMessengerPair pair;
    testing_support::FakeWindowControl window;
    DesktopChannelHost host(pair.host(), std::make_shared<SystemShellServices>(), window);
    DesktopMedia::setActiveForTesting(true);
    DesktopMedia::setCacheFolderForTesting(base.filePath(QStringLiteral("cache")));
    DesktopMedia::init({}, pair.app());
    MusicLibrary library;
    MusicLibrary::setInstanceForTesting(&library);
    bool loaded = false;
    // The library and the flag come in as parameters: a coroutine lambda's captures live in the
    // closure, which is gone once the call returns.
    auto first = [](MusicLibrary& songs, bool& done) -> QCoro::Task<void> {
        co_await songs.load();
        done = true;
    }(library, loaded);
    if (!waitFor([&] { return loaded; }) || library.allSongs().isEmpty()) {
        std::fprintf(stderr, "the library did not load the song\n");
        return 1;
    }

    std::vector<double> saves;
    for (int i = 0; i < kSaves; ++i) {
        TagEditorScreenState editor;
        editor.setSong(library.allSongs().first());
        editor.componentComplete();
        if (!waitFor([&] { return !editor.loading(); }) || !editor.canSave()) {
            std::fprintf(stderr, "the editor did not open the song\n");
            return 1;
        }
        editor.setText(0, QStringLiteral("Saved %1").arg(i));
        std::optional<QString> said;
        const QMetaObject::Connection listening = QObject::connect(
            &Snackbars::instance(), &Snackbars::message, [&](const QString& text) { said = text; });
        QElapsedTimer clock;
        clock.start();
        editor.save();
        const bool answered = waitFor([&] { return said.has_value(); });
        const double ms = bench::elapsedMs(clock);
        QObject::disconnect(listening);
        if (!answered || *said != QStringLiteral("Tags saved")) {
            std::fprintf(stderr, "save %d failed: %s\n", i, qPrintable(said.value_or(QString())));
            return 1;
        }
        saves.push_back(ms);
    }
    const bench::Figures ours = bench::figures(saves);
    const bench::Figures theirs = bench::figures(mutagenSaves(mutagenCopy, kSaves));
    std::printf("save to \"Tags saved\": p50 %.1f ms, p95 %.1f ms, slowest %.1f ms  [goal p95 "
                "<= 150 ms: %s]\n",
                ours.p50, ours.p95, ours.worst, ours.p95 <= 150 ? "ok" : "OVER GOAL");
    std::printf("mutagen's save:       p50 %.1f ms, p95 %.1f ms, slowest %.1f ms  [goal faster "
                "than mutagen: %s]\n",
                theirs.p50, theirs.p95, theirs.worst, ours.p50 < theirs.p50 ? "ok" : "SLOWER");
    MusicLibrary::setInstanceForTesting(nullptr);
    DesktopMedia::resetForTesting();
    return 0;
}
