/*
 * Forwards each shell request to the helper that does the work, adding logic of its own only for
 * probing, where it spreads the paths of one call over several threads. The object's only state is
 * the file manager helper used by reveal.
 */
#include "host/platform/system_shell_services.h"

#include "host/platform/ffmpeg_prober.h"
#include "host/platform/ffmpeg_thumbnailer.h"
#include "host/platform/file_manager_reveal.h"
#include "host/platform/freedesktop_trash.h"
#include "host/platform/known_folders.h"

#include <algorithm>
#include <atomic>
#include <thread>

SystemShellServices::SystemShellServices() : reveal_(std::make_unique<FileManagerReveal>()) {}

// Defined here, where FileManagerReveal is a complete type, as the unique_ptr needs to delete it.
SystemShellServices::~SystemShellServices() = default;

std::vector<std::optional<MediaProbe>> SystemShellServices::probe(const QStringList& paths,
                                                                  std::stop_token stop) {
    // Every path has its slot before the threads start, so the vector never moves and each thread
    // writes only to its own slots, without a lock.
    std::vector<std::optional<MediaProbe>> results(size_t(paths.size()));
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        // The shared counter hands out each index once, so a slow file holds up only one thread.
        // After a stop request the paths not yet begun keep nullopt.
        for (qsizetype i = next++; i < paths.size() && !stop.stop_requested(); i = next++) {
            results[size_t(i)] = FfmpegProber::probe(paths.at(i), stop);
        }
    };
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    // One less, because the calling thread works too: 3 paths on 16 cores make 2 helpers. No paths
    // give -1, for which the loop below starts none.
    const int helpers = std::min({kMaxProbeThreads, hardware, int(paths.size())}) - 1;
    std::vector<std::jthread> threads;
    threads.reserve(size_t(std::max(helpers, 0)));
    for (int i = 0; i < helpers; ++i) {
        threads.emplace_back(work);
    }
    work();
    // The jthreads join here, before the results they write to go away.
    threads.clear();
    return results;
}

QByteArray SystemShellServices::thumbnailJpeg(const QString& path, int width, int height,
                                              std::stop_token stop) {
    return FfmpegThumbnailer::jpeg(path, width, height, std::move(stop));
}

QStringList SystemShellServices::recycle(const QStringList& paths) {
    return FreedesktopTrash().recycle(paths);
}

void SystemShellServices::reveal(const QString& path, std::function<void(bool shown)> done) {
    reveal_->reveal(path, std::move(done));
}

std::vector<std::pair<QString, QString>> SystemShellServices::knownFolders() {
    return KnownFolders::lookup();
}
