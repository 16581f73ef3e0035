// The music section at 10,000 and 50,000 songs (empty files that a stand-in host describes, so
// the scan costs nothing to set up), under xvfb, and prints:
//  - the section opened to its first rows drawn, against a bare ListView of as many rows of the
//    same size drawn in the same run (goal at 10,000: <= 300 ms and <= 1.3x the bare list);
//  - a search keystroke to the updated list, our work only (goal: <= 10 ms at 10,000, <= 50 ms
//    at 50,000), over the queries "a", "an", "ann", "anna", "ann" (typing, then a backspace);
//  - the frame interval p95 of ten flings down the songs, against the bare list flung alike
//    (goal: <= 1.25x the bare list);
//  - after the last fling, the time until no visible cover is still loading (the stand-in host
//    has no art, so every cover settles to its placeholder; goal <= 300 ms).
// Run it from the release build: xvfb-run -a build/release/bench/music_tab

#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/music_tab_state.h"
#include "app/platform/preferences.h"

#include "engine/local_messenger_pair.h"

#include "bench/bench_figures.h"
#include "support/fake_desktop_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;

const QStringList kArtists{u"Anna Berg"_s, u"Bo Lind"_s,   u"Cleo Dahl"_s, u"Dan Ek"_s,
                           u"Eva Falk"_s,  u"Finn Gran"_s, u"Gus Holm"_s,  u"Ida Jansson"_s};

void spin(const std::function<bool()>& done, int timeoutMs = 120000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
}

// Empty song files in 100 folders.
QString makeSongs(const QTemporaryDir& root, int count) {
    const QString music = QDir(root.path()).filePath(u"Music%1"_s.arg(count));
    for (int i = 0; i < count; ++i) {
        const QString folder = QDir(music).filePath(u"f%1"_s.arg(i % 100));
        if (i < 100) {
            QDir().mkpath(folder);
        }
        QFile(QDir(folder).filePath(u"s%1.mp3"_s.arg(i))).open(QIODevice::WriteOnly);
    }
    return music;
}

struct Opened {
    double openMs = 0;
    double flingP95 = 0;
    double coversMs = 0;
};

// Visible cover images still loading.
int coversLoading(QQuickItem* item) {
    if (!item || !item->isVisible()) {
        return 0;
    }
    int loading = item->objectName() == u"coverArt" && item->property("status").toInt() == 2;
    for (QQuickItem* child : item->childItems()) {
        loading += coversLoading(child);
    }
    return loading;
}

// The first visible ListView under the item.
QQuickItem* firstList(QQuickItem* item) {
    if (!item || !item->isVisible()) {
        return nullptr;
    }
    if (item->inherits("QQuickListView") && item->property("count").toInt() > 100) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = firstList(child)) {
            return found;
        }
    }
    return nullptr;
}

// The time from setting the source to the first frame that shows rows, then ten flings.
Opened open(bool bare, int rows) {
    QQuickView view;
    view.engine()->addImportPath(u"qrc:/"_s);
    view.setInitialProperties({{u"bare"_s, bare}, {u"rows"_s, rows}});
    view.resize(900, 760);
    view.show();
    QElapsedTimer clock;
    clock.start();
    view.setSource(QUrl(u"qrc:/music_tab/MusicTabBench.qml"_s));
    bool drawn = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
        if (bare) {
            drawn = true;
            return;
        }
        auto* state = view.rootObject()->findChild<MusicTabState*>();
        drawn = state && state->songs()->count() == rows;
    });
    spin([&] { return drawn; });
    Opened result;
    result.openMs = bench::elapsedMs(clock);

    QQuickItem* list = firstList(view.contentItem());
    if (!list) {
        return result;
    }
    std::vector<double> intervals;
    QElapsedTimer frames;
    frames.start();
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
        intervals.push_back(bench::elapsedMs(frames));
        frames.restart();
    });
    for (int fling = 0; fling < 10; ++fling) {
        QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -8000));
        spin([&] { return !list->property("moving").toBool(); }, 10000);
    }
    QObject::disconnect(connection);
    result.flingP95 = intervals.empty() ? 0 : bench::figures(intervals).p95;
    QElapsedTimer covers;
    covers.start();
    spin([&] { return coversLoading(view.contentItem()) == 0; }, 10000);
    result.coversMs = bench::elapsedMs(covers);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir root;
    const std::unique_ptr<Preferences> prefs =
        Preferences::open(QDir(root.path()).filePath(u"prefs.db"_s));
    Preferences::setInstance(prefs.get());
    engine::LocalMessengerPair pair;
    testing_support::FakeDesktopHost host(pair.host());
    host.probeAnswer = [](const QString& path) {
        const int n = QFileInfo(path).completeBaseName().mid(1).toInt();
        return testing_support::probeMap({{u"duration"_s, 180000 + n % 97 * 1000},
                                          {u"title"_s, u"Song %1 of the night"_s.arg(n)},
                                          {u"artist"_s, kArtists[n % kArtists.size()]},
                                          {u"album"_s, u"Album %1"_s.arg(n % 500)}});
    };
    DesktopMedia::setActiveForTesting(true);
    DesktopMedia::setCacheFolderForTesting(QDir(root.path()).filePath(u"cache"_s));
    DesktopMedia::init({}, pair.app());
    Preferences::instance().setStringList(DesktopMediaKeys::kVideoFolders, {});

    std::printf("songs   open(ms) bare(ms) ratio  key p50(ms) key p95(ms) key worst(ms)  "
                "fling p95(ms) bare p95(ms) ratio  covers(ms)\n");
    for (const int count : {10000, 50000}) {
        Preferences::instance().setStringList(DesktopMediaKeys::kMusicFolders,
                                              {makeSongs(root, count)});
        MusicController controller;
        MusicController::setInstanceForTesting(&controller);
        MusicLibrary library;
        MusicLibrary::setInstanceForTesting(&library);
        // A first load fills the probe cache, so the opening measures the section, not the scan
        // of the stand-in.
        bool loaded = false;
        auto loading = [](MusicLibrary& l, bool& done) -> QCoro::Task<void> {
            co_await l.load();
            done = true;
        }(library, loaded);
        spin([&] { return loaded; });

        const Opened bare = open(true, int(library.songs().size()));
        const Opened tab = open(false, int(library.songs().size()));

        MusicTabState state;
        state.toggleSearch();
        std::vector<double> keys;
        for (int round = 0; round < 20; ++round) {
            for (const QString& query : {u"a"_s, u"an"_s, u"ann"_s, u"anna"_s, u"ann"_s, u""_s}) {
                QElapsedTimer clock;
                clock.start();
                state.setQuery(query);
                keys.push_back(bench::elapsedMs(clock));
            }
        }
        const bench::Figures key = bench::figures(keys);
        std::printf("%6d %9.1f %8.1f %5.2f %11.2f %11.2f %13.2f  %13.2f %12.2f %5.2f %11.1f\n",
                    count, tab.openMs, bare.openMs,
                    bare.openMs > 0 ? tab.openMs / bare.openMs : 0.0, key.p50, key.p95, key.worst,
                    tab.flingP95, bare.flingP95,
                    bare.flingP95 > 0 ? tab.flingP95 / bare.flingP95 : 0.0, tab.coversMs);
        MusicLibrary::setInstanceForTesting(nullptr);
        MusicController::setInstanceForTesting(nullptr);
    }
    DesktopMedia::resetForTesting();
    Preferences::setInstance(nullptr);
    return 0;
}
