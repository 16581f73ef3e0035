// The music library at 10,000 songs: generates 10,000 tagged MP3s in 100 folders (copies of one
// 31-s clip of 8 kbps mono silence, a tenth of a 20-s clip, each with its own tags, made by
// ffmpeg a few hundred outputs per run), scans them through the real host probe over the
// in-process channel, and prints:
//  - the cold load (nothing cached: every file probed);
//  - the warm load (everything cached, the walk runs) and its longest event-loop stall;
//  - each re-arrangement: the seven orders, each filter on and off, a folder excluded and back;
//  - each first grouping after a re-arrangement: albums, artists with split names off and on,
//    genres, folders.
// Goals: warm load <= 1.5 s; re-arranging <= 30 ms; a first grouping <= 50 ms.
// Run it from the release build: build/release/bench/music_library_load [folder]
// The files go into a temporary folder (or one made in the given folder) and are removed.

#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/scan/probe_cache.h"
#include "app/music/music_library.h"
#include "app/music/music_sort_label.h"
#include "app/platform/preferences.h"

#include "host/desktop_channel_host.h"
#include "host/platform/system_shell_services.h"

#include "engine/local_messenger_pair.h"

#include "bench/heartbeat.h"
#include "bench/tagged_copies.h"
#include "support/fake_window_control.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using bench::Heartbeat;

constexpr int kSongs = 10000;
constexpr int kFolders = 100;
constexpr int kPerRun = 250;

void run(QCoro::Task<void> task) {
    bool done = false;
    auto runner = [](QCoro::Task<void> t, bool& d) -> QCoro::Task<void> {
        co_await t;
        d = true;
    }(std::move(task), done);
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
}

// Milliseconds that the step takes.
double timed(const std::function<void()>& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    return double(clock.nsecsElapsed()) / 1e6;
}

const char* verdict(double ms, double goal) {
    return ms <= goal ? "ok" : "OVER GOAL";
}

bool makeSongs(const QString& root, const QString& seeds) {
    testing_support::MediaFixtures make(seeds);
    const QString full = make.silentMp3(QStringLiteral("full.mp3"), 31);
    const QString shorter = make.silentMp3(QStringLiteral("shorter.mp3"), 20);
    if (full.isEmpty() || shorter.isEmpty()) {
        return false;
    }
    return bench::makeTaggedCopies(
        root, kSongs, kPerRun, [&](int i) { return i % 10 == 9 ? shorter : full; },
        [](int i) { return bench::librarySong(i, kFolders, true); });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary((argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath()) +
                            QStringLiteral("/music-XXXXXX"));
    if (!temporary.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QDir base(temporary.path());
    const QString root = base.filePath(QStringLiteral("Music"));
    const QString cacheFolder = base.filePath(QStringLiteral("support"));
    QDir().mkpath(cacheFolder);

    std::printf("generating %d songs in %d folders...\n", kSongs, kFolders);
    QElapsedTimer making;
    making.start();
    if (!makeSongs(root, base.filePath(QStringLiteral("seeds")))) {
        std::fprintf(stderr, "cannot generate the songs\n");
        return 1;
    }
    std::printf("generated in %.0f s\n", double(making.elapsed()) / 1000.0);

    auto preferences = Preferences::open(base.filePath(QStringLiteral("p.db")));
    Preferences::setInstance(preferences.get());
    preferences->setStringList(DesktopMediaKeys::kMusicFolders, {root});
    preferences->setStringList(DesktopMediaKeys::kVideoFolders, {});

    engine::LocalMessengerPair pair;
    testing_support::FakeWindowControl window;
    DesktopChannelHost host(pair.host(), std::make_shared<SystemShellServices>(), window);
    qint64 now = 0;
    DesktopMedia::setActiveForTesting(true);
    DesktopMedia::setCacheFolderForTesting(cacheFolder);
    DesktopMedia::setClockForTesting([&now] { return now; });
    DesktopMedia::init({}, pair.app());

    MusicLibrary library;
    Heartbeat heartbeat;

    heartbeat.start();
    const double coldMs = timed([&] { run(library.load()); });
    const double coldStall = heartbeat.stop();
    run(DesktopMedia::probeCache()->flush());

    // Warm: past the scan's reuse, so the walk runs again; every file is in the probe cache.
    now += DesktopMedia::kScanReuse.count() + 1;
    heartbeat.start();
    const double warmMs = timed([&] { run(library.load()); });
    const double warmStall = heartbeat.stop();

    std::printf("songs:                      %lld found, %lld shown, %d hidden\n",
                qlonglong(library.allSongs().size()), qlonglong(library.songs().size()),
                library.hiddenCount());
    std::printf("cold load:                  %.0f ms (%.0f songs/s), longest stall %.1f ms\n",
                coldMs, double(library.allSongs().size()) * 1000.0 / coldMs, coldStall);
    std::printf("warm load:                  %.0f ms, longest stall %.1f ms  [goal 1500 ms: %s]\n",
                warmMs, warmStall, verdict(warmMs, 1500));

    double worstArrange = 0;
    double worstGrouping = 0;
    const auto arranging = [&](const char* what, const std::function<void()>& step) {
        const double ms = timed(step);
        worstArrange = std::max(worstArrange, ms);
        std::printf("re-arranging, %-24s %6.1f ms\n", what, ms);
    };
    const auto grouping = [&](const char* what, const std::function<qsizetype()>& build) {
        qsizetype groups = 0;
        const double ms = timed([&] { groups = build(); });
        worstGrouping = std::max(worstGrouping, ms);
        std::printf("first grouping, %-22s %6.1f ms (%lld groups)\n", what, ms, qlonglong(groups));
    };
    for (MusicSort sort : MusicSortLabel::all()) {
        const QByteArray name = MusicSortLabel::name(sort).toUtf8();
        arranging(name.constData(), [&] { library.setSort(sort); });
    }
    arranging("short songs shown", [&] { library.setHideShort(false); });
    arranging("short songs hidden", [&] { library.setHideShort(true); });
    arranging("recordings shown", [&] { library.setHideRecordings(false); });
    arranging("recordings hidden", [&] { library.setHideRecordings(true); });
    const QString excluded = QDir(root).filePath(QStringLiteral("Folder 007")) + u'/';
    arranging("a folder excluded", [&] { library.setFolderExcluded(excluded, true); });
    arranging("the folder back", [&] { library.setFolderExcluded(excluded, false); });

    grouping("albums", [&] { return library.albums().size(); });
    library.setSort(MusicSort::titleAZ);
    grouping("artists, split off", [&] { return library.artists().size(); });
    library.setSplitArtists(true);
    grouping("artists, split on", [&] { return library.artists().size(); });
    library.setSort(MusicSort::artist);
    grouping("genres", [&] { return library.genres().size(); });
    library.setSort(MusicSort::dateNewest);
    grouping("folders", [&] { return library.folders().size(); });

    std::printf("worst re-arranging:         %.1f ms  [goal 30 ms: %s]\n", worstArrange,
                verdict(worstArrange, 30));
    std::printf("worst first grouping:       %.1f ms  [goal 50 ms: %s]\n", worstGrouping,
                verdict(worstGrouping, 50));

    DesktopMedia::resetForTesting();
    Preferences::setInstance(nullptr);
    return 0;
}
