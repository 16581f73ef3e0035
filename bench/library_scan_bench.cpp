// The desktop library scan at 50,000 files: generates 50,000 small media files in 500 folders
// (copies of one tiny ffmpeg clip), answers the host's "probe" from a table through the
// in-process channel (so the figures are the application's side), and prints in one run:
//  - a cold first scan that probes everything, in files per second;
//  - a warm rescan with a full cache (no probe call, no write);
//  - loading and decoding the 50,000-entry cache file, and writing it again;
//  - the longest event-loop stall during each phase, seen by a 1 ms heartbeat timer.
// Run it from the release build: build/release/bench/library_scan_bench [folder]
// The files go into a temporary folder (or the given one) and are removed afterwards.

#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/scan/probe_cache.h"
#include "app/platform/preferences.h"

#include "engine/local_messenger_pair.h"

#include "bench/heartbeat.h"
#include "support/fake_desktop_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::Heartbeat;

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 100;

template <typename T> T run(QCoro::Task<T> task) {
    std::optional<T> value;
    bool done = false;
    auto runner = [](QCoro::Task<T> t, std::optional<T>& v, bool& d) -> QCoro::Task<void> {
        v.emplace(co_await t);
        d = true;
    }(std::move(task), value, done);
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return std::move(*value);
}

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

QByteArray makeClip(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("seed.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
         QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=16x16:rate=5:duration=0.4"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return {};
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.remove();
    return bytes;
}

bool writeFiles(const QString& root, const QByteArray& clip) {
    for (int folder = 0; folder < kFolders; ++folder) {
        const QString dir = QStringLiteral("%1/Show %2/Season %3")
                                .arg(root)
                                .arg(folder / 10, 2, 10, QLatin1Char('0'))
                                .arg(folder % 10);
        if (!QDir().mkpath(dir)) {
            return false;
        }
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const QByteArray path = QFile::encodeName(
                QStringLiteral("%1/Episode %2.mp4").arg(dir).arg(i, 3, 10, QLatin1Char('0')));
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, clip.constData(), size_t(clip.size())) != clip.size()) {
                return false;
            }
            ::close(fd);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary(argc > 1
                                ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/scan-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/scan-XXXXXX"));
    if (!temporary.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString root = QDir(temporary.path()).filePath(QStringLiteral("Videos"));
    const QString cacheFolder = QDir(temporary.path()).filePath(QStringLiteral("support"));
    QDir().mkpath(cacheFolder);

    std::printf("generating %d files in %d folders...\n", kFolders * kFilesPerFolder, kFolders);
    const QByteArray clip = makeClip(temporary.path());
    if (clip.isEmpty() || !writeFiles(root, clip)) {
        std::fprintf(stderr, "cannot generate the files\n");
        return 1;
    }

    auto preferences = Preferences::open(QDir(temporary.path()).filePath(QStringLiteral("p.db")));
    Preferences::setInstance(preferences.get());
    preferences->setStringList(DesktopMediaKeys::kVideoFolders, {root});

    engine::LocalMessengerPair pair;
    testing_support::FakeDesktopHost host(pair.host());
    // Every clip is alike; the table's answer is built once.
    const engine::EncodableValue details =
        testing_support::probeMap({{QStringLiteral("duration"), 400},
                                   {QStringLiteral("width"), 16},
                                   {QStringLiteral("height"), 16}});
    host.probeAnswer = [details](const QString&) { return details; };

    qint64 now = 0;
    DesktopMedia::setActiveForTesting(true);
    DesktopMedia::setCacheFolderForTesting(cacheFolder);
    DesktopMedia::setClockForTesting([&now] { return now; });
    DesktopMedia::init({}, pair.app());

    Heartbeat heartbeat;
    QElapsedTimer clock;

    // Cold: nothing cached, everything probed.
    heartbeat.start();
    clock.start();
    const auto cold = run(DesktopMedia::videos());
    const double coldMs = double(clock.nsecsElapsed()) / 1e6;
    const double coldStall = heartbeat.stop();
    run(DesktopMedia::probeCache()->flush());
    const qsizetype coldProbes = host.probeCalls.size();

    // Warm: everything cached; the cache is already in memory, as it is after the first scan.
    now += DesktopMedia::kScanReuse.count() + 1;
    host.probeCalls.clear();
    const int savesBefore = DesktopMedia::probeCache()->saveCount();
    heartbeat.start();
    clock.start();
    const auto warm = run(DesktopMedia::videos());
    const double warmMs = double(clock.nsecsElapsed()) / 1e6;
    const double warmStall = heartbeat.stop();
    const bool warmQuiet =
        host.probeCalls.isEmpty() && DesktopMedia::probeCache()->saveCount() == savesBefore;

    // Folders and sizes of the warm scan, as the home screen asks for them.
    heartbeat.start();
    clock.start();
    const auto folders = run(DesktopMedia::videoFolders());
    const auto sizes = run(DesktopMedia::videoSizes());
    const double groupMs = double(clock.nsecsElapsed()) / 1e6;
    const double groupStall = heartbeat.stop();

    // The cache file: load and decode in a fresh cache, then one new file probed and the whole
    // file written again.
    const QString cacheFile = QDir(cacheFolder).filePath(DesktopMediaKeys::kProbeCacheFile);
    ProbeCache fresh(cacheFile);
    heartbeat.start();
    clock.start();
    run(fresh.load());
    const double loadMs = double(clock.nsecsElapsed()) / 1e6;
    const double loadStall = heartbeat.stop();
    const QString added = QDir(root).filePath(QStringLiteral("added.mp4"));
    heartbeat.start();
    clock.start();
    run(fresh.details(
        {{added, 1, 1}},
        [](QStringList) -> QCoro::Task<engine::EncodableValue> {
            engine::EncodableList list;
            list.emplace_back();
            co_return list;
        },
        std::nullopt));
    run(fresh.flush());
    const double saveMs = double(clock.nsecsElapsed()) / 1e6;
    const double saveStall = heartbeat.stop();

    const qsizetype files = cold.size();
    std::printf("files found:                 %lld (warm %lld, %lld folders, %lld sizes)\n",
                qlonglong(files), qlonglong(warm.size()), qlonglong(folders.size()),
                qlonglong(sizes.size()));
    std::printf("cold first scan:             %.0f ms, %.0f files/s, %lld probe calls\n", coldMs,
                double(files) * 1000.0 / coldMs, qlonglong(coldProbes));
    std::printf("warm rescan:                 %.0f ms (%s)\n", warmMs,
                warmQuiet ? "no probe call, no cache write" : "PROBED OR WROTE");
    std::printf("folders and sizes:           %.0f ms\n", groupMs);
    std::printf("cache load and decode:       %.0f ms (%lld entries, %.1f MB)\n", loadMs,
                qlonglong(fresh.entries().size()), double(QFileInfo(cacheFile).size()) / 1e6);
    std::printf("cache save (1 new file):     %.0f ms\n", saveMs);
    std::printf("longest event-loop stall:    cold %.1f ms, warm %.1f ms, folders %.1f ms, "
                "load %.1f ms, save %.1f ms\n",
                coldStall, warmStall, groupStall, loadStall, saveStall);

    DesktopMedia::resetForTesting();
    Preferences::setInstance(nullptr);
    return 0;
}
