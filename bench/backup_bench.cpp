// The backup document with a large library: 10,000 videos, every one of them in one of 500
// playlists of 20, 1,000 of them favourites and 1,000 with three bookmarks each. Measures the
// export, the restore onto an empty store, and the restore again onto a store that holds it all
// already (nothing to add), each on a file store in a temporary folder. Prints p50 and the worst
// of the runs; the target is 300 ms for each.
// Then a document at the restore's limits: 10,000 playlists of 10 items (100,000 in all), restored
// onto an empty store and again onto the full one (target 1 s each), with the longest stall of
// the event loop during the restores and, as the floor, parsing that document and committing the
// playlists it leaves in one write.
// Run it from the release build: build/release/bench/backup_bench

#include "app/account/backup_service.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/platform/preferences.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"
#include "bench/bench_figures.h"
#include "bench/heartbeat.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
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
constexpr int kManyPlaylists = 10000;
constexpr int kItemsEach = 10;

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

// 10,000 playlists of 10 library videos each, every name distinct.
QByteArray manyPlaylistsDocument(const QList<BackupVideo>& videos) {
    BackupContents contents;
    for (int p = 0; p < kManyPlaylists; ++p) {
        QStringList items;
        for (int k = 0; k < kItemsEach; ++k) {
            items.append(idOf((p * kItemsEach + k) % kVideos));
        }
        contents.playlists.append({QStringLiteral("Playlist %1").arg(p), items});
    }
    return BackupDocument::writeDocument(contents, videos);
}

void print(const char* what, const std::vector<double>& samples, int targetMs = 300) {
    const bench::Figures f = bench::figures(samples);
    std::printf("%-44s n=%-3zu p50 %8.1f ms   worst %8.1f ms   (target %d ms)\n", what,
                samples.size(), f.p50, f.worst, targetMs);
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

    const QByteArray many = manyPlaylistsDocument(videos);
    std::printf("document of %d playlists: %lld bytes\n", kManyPlaylists,
                static_cast<long long>(many.size()));
    std::vector<double> manyEmptyMs;
    std::vector<double> manyAgainMs;
    std::vector<double> floorMs;
    double longestStall = 0;
    for (int i = 0; i < kRuns; ++i) {
        Store store;
        bench::Heartbeat heartbeat;
        heartbeat.start();
        QElapsedTimer clock;
        clock.start();
        result = run(BackupService::restore(many, videos));
        manyEmptyMs.push_back(bench::elapsedMs(clock));
        clock.restart();
        run(BackupService::restore(many, videos));
        manyAgainMs.push_back(bench::elapsedMs(clock));
        longestStall = std::max(longestStall, heartbeat.stop());

        // The floor: the document parsed and the playlists it left written again, once.
        const std::optional<PreferenceValue> written =
            Preferences::instance().get(PreferenceKeys::videoPlaylists);
        clock.restart();
        const auto parsed = nlohmann::json::parse(many.cbegin(), many.cend(), nullptr, false);
        PreferenceBatch batch;
        batch.set(PreferenceKeys::videoPlaylists, QString(std::get<QString>(*written)));
        batch.commit();
        floorMs.push_back(bench::elapsedMs(clock));
        if (parsed.is_discarded()) {
            std::printf("the document does not parse\n");
            return 1;
        }
    }
    std::printf("restored: %d playlists, %d missing\n", result.playlists, result.missing);
    print("import 10,000 playlists onto an empty store", manyEmptyMs, 1000);
    print("import 10,000 playlists again", manyAgainMs, 1000);
    print("floor: parse the document, write playlists", floorMs, 1000);
    std::printf("%-44s %8.1f ms\n", "longest event-loop stall in those imports", longestStall);
    return 0;
}
