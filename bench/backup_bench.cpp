// The backup document with a large library: 10,000 videos, every one of them in one of 500
// playlists of 20, 1,000 of them favourites and 1,000 with three bookmarks each. Measures the
// export, the restore onto an empty store, and the restore again onto a store that holds it all
// already (nothing to add), each on a file store in a temporary folder. Prints p50 and the worst
// of the runs; the target is 300 ms for each.
// Run it from the release build: build/release/bench/backup_bench

#include "app/account/backup_service.h"
#include "app/library/favorites_store.h"
#include "app/library/playlist_store.h"
#include "app/library/video_memory_store.h"
#include "app/platform/preferences.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"
#include "bench/bench_figures.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kVideos = 10000;
constexpr int kPlaylists = 500;
constexpr int kPerPlaylist = 20;
constexpr int kRuns = 10;

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T>* value, std::exception_ptr* error,
                          bool* done) {
    try {
        value->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

template <typename T> T run(QCoro::Task<T> task) {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto runner = capture(std::move(task), &value, &error, &done);
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*value);
}

QString idOf(int i) {
    return QStringLiteral("/home/me/Videos/Series %1/Episode %2.mkv").arg(i / 100).arg(i % 100);
}

QList<BackupVideo> library() {
    QList<BackupVideo> videos;
    videos.reserve(kVideos);
    for (int i = 0; i < kVideos; ++i) {
        videos.append({idOf(i),
                       QStringLiteral("Episode %1 of series %2.mkv").arg(i % 100).arg(i / 100),
                       qint64(700000000) + i});
    }
    return videos;
}

// A store in its own folder, installed while it lives.
struct Store {
    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences;
    Store() {
        preferences = Preferences::open(QDir(folder.path()).filePath(QStringLiteral("p.sqlite3")));
        Preferences::setInstance(preferences.get());
    }
    ~Store() { Preferences::setInstance(nullptr); }
};

// The stores filled directly, in one batch each.
void fill() {
    nlohmann::ordered_json playlists = nlohmann::ordered_json::array();
    for (int p = 0; p < kPlaylists; ++p) {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (int k = 0; k < kPerPlaylist; ++k) {
            items.push_back(idOf(p * kPerPlaylist + k).toStdString());
        }
        playlists.push_back({{"id", std::to_string(1000 + p)},
                             {"name", "Playlist " + std::to_string(p)},
                             {"items", items}});
    }
    QStringList favorites;
    nlohmann::ordered_json bookmarks = nlohmann::ordered_json::object();
    for (int i = 0; i < 1000; ++i) {
        favorites.append(idOf(i * 10));
        bookmarks[idOf(i * 10 + 1).toStdString()] = {60000, 120000, 180000};
    }
    PreferenceBatch batch;
    batch.set(PreferenceKeys::videoPlaylists, StoredValue::encode(playlists));
    batch.set(PreferenceKeys::favoriteVideoIds, favorites);
    batch.set(PreferenceKeys::videoBookmarks, StoredValue::encode(bookmarks));
    batch.commit();
}

void print(const char* what, const std::vector<double>& samples) {
    const bench::Figures f = bench::figures(samples);
    std::printf("%-44s n=%-3zu p50 %8.1f ms   worst %8.1f ms   (target 300 ms)\n", what,
                samples.size(), f.p50, f.worst);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QList<BackupVideo> videos = library();

    QByteArray document;
    std::vector<double> exportMs;
    {
        Store store;
        fill();
        for (int i = 0; i < kRuns + 1; ++i) {
            QElapsedTimer clock;
            clock.start();
            document = run(BackupService::exportDocument(videos));
            if (i > 0) {
                exportMs.push_back(bench::elapsedMs(clock));
            }
        }
    }
    std::printf("document: %lld bytes\n", static_cast<long long>(document.size()));

    std::vector<double> emptyMs;
    std::vector<double> againMs;
    BackupResult result;
    for (int i = 0; i < kRuns; ++i) {
        Store store;
        QElapsedTimer clock;
        clock.start();
        result = run(BackupService::restore(document, videos));
        emptyMs.push_back(bench::elapsedMs(clock));
        clock.restart();
        run(BackupService::restore(document, videos));
        againMs.push_back(bench::elapsedMs(clock));
    }
    std::printf("restored: %d favorites, %d playlists, %d missing\n", result.favorites,
                result.playlists, result.missing);
    print("export", exportMs);
    print("import onto an empty store", emptyMs);
    print("import again (nothing to add)", againMs);
    return 0;
}
