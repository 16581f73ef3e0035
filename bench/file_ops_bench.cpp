// The library's file operations on this desktop, through the host's files channel in process:
//  - moving 1,000 videos within one filesystem into another library folder, with the library
//    following (favourites, recent videos, a playlist of all of them, the probe cache), wall
//    time of the whole call (goal <= 1 s; the stores change in one transaction);
//  - copying one large file across filesystems with FileTransfer beside `cp` on the same files
//    in the same run, each three times taking turns, best of each (goal >= 0.9x cp's speed);
//  - listing a trash of 10,000 items (the host's listing alone, and the application's call end
//    to end; goal <= 200 ms).
//
// Usage: file_ops_bench [--other DIR] [--copy-mb N] (defaults: /dev/shm, 2048). DIR must be on
// another filesystem than the temporary folder; the copy is skipped when it is not.
#include "app/library/actions/file_ops_service.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/trash_service.h"

#include "host/desktop_channel_host.h"
#include "host/platform/file_transfer.h"
#include "host/platform/system_shell_services.h"
#include "host/platform/trash_bin.h"

#include "engine/local_messenger_pair.h"

#include "bench/bench_figures.h"
#include "support/fake_window_control.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

using testing_support::runTask;

void writeFile(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    static const QByteArray block = [] {
        QByteArray pattern(4 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            pattern[i] = char((i * 7919) % 251);
        }
        return pattern;
    }();
    for (qint64 left = bytes; left > 0; left -= block.size()) {
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    }
}

dev_t deviceOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_dev;
}

void benchMove(const QString& root) {
    const QString from = root + QStringLiteral("/Videos/From");
    const QString into = root + QStringLiteral("/Videos/Into/");
    QDir().mkpath(from);
    QDir().mkpath(into);
    QStringList ids;
    for (int i = 0; i < 1000; ++i) {
        ids << from + QStringLiteral("/clip-%1.mp4").arg(i, 4, 10, QLatin1Char('0'));
        writeFile(ids.last(), 1024);
    }
    runTask(FavoritesStore::addAll(ids));
    for (int i = 0; i < 50; ++i) {
        runTask(RecentStore::recordOpened(ids.at(i), QStringLiteral("clip")));
    }
    const Playlist all = runTask(PlaylistStore::videos().create(QStringLiteral("All")));
    runTask(PlaylistStore::videos().addVideos(all.id, ids));

    QElapsedTimer clock;
    clock.start();
    const QStringList moved = runTask(FileOpsService::moveVideos(ids, into));
    const double ms = bench::elapsedMs(clock);
    const bool followed = FavoritesStore::all().size() == 1000 &&
                          FavoritesStore::all().first().startsWith(into) &&
                          PlaylistStore::videos().byId(all.id)->items.last().startsWith(into);
    std::printf("move 1000 videos within one filesystem, library updated: %.1f ms (%lld moved, "
                "stores followed: %s; goal <= 1000 ms)\n",
                ms, qlonglong(moved.size()), followed ? "yes" : "NO");
}

double copyMs(const std::function<bool()>& copy) {
    QElapsedTimer clock;
    clock.start();
    return copy() ? bench::elapsedMs(clock) : -1;
}

void benchCopy(const QString& root, const QString& other, qint64 megabytes) {
    if (other.isEmpty() || deviceOf(other) == deviceOf(root)) {
        std::printf("copy across filesystems: skipped (give --other DIR on another filesystem)\n");
        return;
    }
    QTemporaryDir target(other + QStringLiteral("/file-ops-bench-XXXXXX"));
    const QString source = root + QStringLiteral("/big.mkv");
    writeFile(source, megabytes * 1024 * 1024);
    const QString ours = target.filePath(QStringLiteral("ours.mkv"));
    const QString theirs = target.filePath(QStringLiteral("cp.mkv"));
    double best = 1e300;
    double bestCp = 1e300;
    // Each copy is removed before the next one runs, and the two take turns going first, so
    // neither pays for the other's pages.
    const auto runCp = [&] {
        const double ms = copyMs([&] {
            return QProcess::execute(QStringLiteral("sh"),
                                     {QStringLiteral("-c"),
                                      QStringLiteral("cp \"$0\" \"$1\" && sync \"$1\""), source,
                                      theirs}) == 0;
        });
        QFile::remove(theirs);
        bestCp = std::min(bestCp, ms < 0 ? 1e300 : ms);
    };
    const auto runOurs = [&] {
        // Ours syncs the copy itself before it puts it in place.
        const double ms = copyMs([&] {
            return FileTransfer::copyFile(source, ours, {}) == FileTransfer::Outcome::Done;
        });
        QFile::remove(ours);
        best = std::min(best, ms < 0 ? 1e300 : ms);
    };
    for (int round = 0; round < 3; ++round) {
        if (round % 2 == 0) {
            runCp();
            runOurs();
        } else {
            runOurs();
            runCp();
        }
    }
    const double mb = double(megabytes);
    std::printf(
        "copy %lld MB across filesystems: ours %.0f ms (%.0f MB/s), cp %.0f ms (%.0f MB/s), "
        "ours/cp speed %.2fx (goal >= 0.9x)\n",
        qlonglong(megabytes), best, mb / (best / 1000), bestCp, mb / (bestCp / 1000),
        bestCp / best);
    QFile::remove(source);
}

void benchTrash(const QString& root) {
    const QString trash = root + QStringLiteral("/share/Trash");
    QDir().mkpath(trash + QStringLiteral("/files"));
    QDir().mkpath(trash + QStringLiteral("/info"));
    const QString videos = root + QStringLiteral("/Videos");
    for (int i = 0; i < 10000; ++i) {
        const QString name = QStringLiteral("trashed-%1.mp4").arg(i, 5, 10, QLatin1Char('0'));
        writeFile(trash + QStringLiteral("/files/") + name, 16);
        QFile record(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        record.open(QIODevice::WriteOnly);
        record.write("[Trash Info]\nPath=" + QFile::encodeName(videos + u'/' + name) +
                     "\nDeletionDate=2026-12-01T10:00:00\n");
    }
    std::vector<double> host;
    std::vector<double> app;
    qsizetype listed = 0;
    qsizetype answered = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        listed = TrashBin::list({videos}, {QStringLiteral("mp4")}).size();
        host.push_back(bench::elapsedMs(clock));
        clock.restart();
        answered = runTask(TrashService::trashed()).size();
        app.push_back(bench::elapsedMs(clock));
    }
    const bench::Figures h = bench::figures(host);
    const bench::Figures a = bench::figures(app);
    std::printf("list a trash of 10000 items: host %.1f ms p50 (%.1f worst, %lld listed), "
                "application end to end %.1f ms p50 (%.1f worst, %lld listed; goal <= 200 ms)\n",
                h.p50, h.worst, qlonglong(listed), a.p50, a.worst, qlonglong(answered));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const QString other = option(QStringLiteral("--other"), QStringLiteral("/dev/shm"));
    const qint64 megabytes =
        option(QStringLiteral("--copy-mb"), QStringLiteral("2048")).toLongLong();

    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("share"))));
    testing_support::TemporaryPreferences prefs;
    prefs->setStringList(DesktopMediaKeys::kVideoFolders,
                         {root.filePath(QStringLiteral("Videos"))});
    engine::LocalMessengerPair pair;
    testing_support::FakeWindowControl window;
    DesktopChannelHost host(pair.host(), std::make_shared<SystemShellServices>(), window);
    DesktopMedia::setActiveForTesting(true);
    DesktopMedia::setCacheFolderForTesting(root.filePath(QStringLiteral("cache")));
    DesktopMedia::init({}, pair.app());

    benchMove(root.path());
    benchTrash(root.path());
    benchCopy(root.path(), other, std::max<qint64>(1, megabytes));
    DesktopMedia::resetForTesting();
    return 0;
}
