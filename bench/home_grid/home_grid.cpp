// The home screen with a library of 50,000 videos in 2,000 folders, 5,000 of them favourites: the
// time from the start of the process to the first frame that shows tiles (the library answers at
// once, as a warm scan does, and pictures come from a source that answers after 20 ms, as the
// host's thumbnail workers do), then the interval between presented frames while the grid scrolls
// down at a steady speed (a fast fling's, 3000 px/s by default; new tiles and their pictures come
// into view all the time), and the render thread's share of each frame. Prints p50/p95/p99/max.
// Then the tabs: the time from a tab switch to the first frame that draws the Folders tab's rows
// and the Favorites tab's tiles (goal: at most 300 ms each), the frame interval while the Folders
// list scrolls (goal: p95 at most 16.7 ms), and the time from "Select all" of every video to the
// frame that draws their ticks (goal: at most 100 ms). Run it under xvfb-run from the release
// build:
//   home_grid [videos, default 50000] [seconds of scrolling, default 10] [px/s, default 3000]
//             [--list] [--shot file] [--settle ms before scrolling, default 2000] [--no-tabs]
#include "bench/library_bench_environment.h"
#include "app/library/library_screen_state.h"
#include "app/library/thumbnail_cache.h"
#include "app/library/thumbnail_source.h"
#include "app/library/video_actions.h"

#include "app/async/detach.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPropertyAnimation>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <limits>
#include <vector>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using namespace library_bench;

QElapsedTimer g_sinceStart;

QQuickItem* findView(QQuickItem* root, bool list) {
    return root->findChild<QQuickItem*>(list ? QStringLiteral("videoListView")
                                             : QStringLiteral("videoGridView"));
}

// The view whose model is the given one and whose delegates are on screen, or null.
// The Folders and Favorites tabs, the Folders list's scroll and "Select all".
QCoro::Task<void> tabPhases(QQuickView& view, LibraryScreenState& home, FrameTicks& ticks,
                            int seconds, double speed) {
    QQuickItem* root = view.rootObject();
    const double width = view.width();

    QElapsedTimer clock;
    clock.start();
    home.setVideoTab(1);
    QObject* folderRows = home.foldersTab()->rows();
    const double folders = co_await ticks.firstFrameWhere(
        clock, [&] { return shownViewOf(root, folderRows, width) != nullptr; });
    std::printf("tab switch to first rows drawn, Folders (%d folders): %.0f ms (goal: at most "
                "300 ms)\n",
                home.foldersTab()->rows()->count(), folders);
    std::fflush(stdout);
    co_await pause(1000);

    QQuickItem* list = shownViewOf(root, folderRows, width);
    if (list) {
        std::vector<double> intervals;
        QElapsedTimer frames;
        frames.start();
        qint64 last = -1;
        auto connection = QObject::connect(&ticks, &FrameTicks::swapped, &ticks, [&] {
            const qint64 now = frames.nsecsElapsed();
            if (last >= 0) {
                intervals.push_back(static_cast<double>(now - last) / 1e6);
            }
            last = now;
        });
        QPropertyAnimation scroll(list, "contentY");
        const double start = list->property("contentY").toDouble();
        const double distance =
            std::min(speed * seconds, list->property("contentHeight").toDouble());
        scroll.setStartValue(start);
        scroll.setEndValue(start + distance);
        scroll.setDuration(seconds * 1000);
        scroll.start();
        co_await qCoro(&scroll, &QPropertyAnimation::finished);
        QObject::disconnect(connection);
        std::printf("Folders list scroll: frames %zu  p50 %.2f ms  p95 %.2f ms  p99 %.2f ms  "
                    "(goal: p95 at most 16.7 ms), folder rows fetched %d\n",
                    intervals.size(), percentile(intervals, 0.5), percentile(intervals, 0.95),
                    percentile(intervals, 0.99), home.foldersTab()->rows()->fetchesStarted());
        std::fflush(stdout);
    }

    clock.restart();
    home.setVideoTab(3);
    QObject* favoriteRows = home.favoritesTab()->videos();
    const double favorites = co_await ticks.firstFrameWhere(
        clock, [&] { return shownViewOf(root, favoriteRows, width) != nullptr; });
    std::printf("tab switch to first tiles drawn, Favorites (%d favourites): %.0f ms (goal: at "
                "most 300 ms)\n",
                home.favoritesTab()->videos()->count(), favorites);
    std::fflush(stdout);
    co_await pause(1000);

    home.setVideoTab(0);
    co_await pause(1000);
    home.longPressVideo(0);
    co_await pause(500);
    clock.restart();
    home.selectionBar()->triggerRole(SelectionControl::Role::SelectAll);
    const double applied = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double selected = co_await ticks.firstFrameWhere(
        clock, [&] { return home.selectedCount() == home.videoCount(); });
    std::printf("Select all (%d videos) to the frame with the ticks: %.0f ms (goal: at most "
                "100 ms); the state's own part %.0f ms\n",
                home.selectedCount(), selected, applied);
    std::fflush(stdout);
    QGuiApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    g_sinceStart.start();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 50000;
    const int seconds = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 10;
    const double speed =
        args.size() > 3 && !args.at(3).startsWith(u'-') ? args.at(3).toDouble() : 3000.0;
    const bool list = args.contains(QStringLiteral("--list"));
    const qsizetype shotAt = args.indexOf(QStringLiteral("--shot"));
    const QString shot = shotAt > 0 && shotAt + 1 < args.size() ? args.at(shotAt + 1) : QString();
    const bool tabs = !args.contains(QStringLiteral("--no-tabs"));
    const qsizetype settleAt = args.indexOf(QStringLiteral("--settle"));
    const int settleMs =
        settleAt > 0 && settleAt + 1 < args.size() ? args.at(settleAt + 1).toInt() : 2000;

    auto environment = std::make_shared<BenchEnvironment>(count);
    environment->list = list;
    LibraryScreenState::setDefaultEnvironmentForTesting(environment);
    BenchThumbnails thumbnails;
    ThumbnailCache::setSource(&thumbnails);
    const double madeLibrary = static_cast<double>(g_sinceStart.nsecsElapsed()) / 1e6;

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    view.setSource(QUrl(QStringLiteral("qrc:/home_grid/HomeGrid.qml")));
    if (!view.rootObject()) {
        return 1;
    }
    view.show();

    auto ticks = std::make_unique<FrameTicks>(view);
    std::vector<double> intervals;
    std::vector<double> renderWork;
    QElapsedTimer frames;
    frames.start();
    qint64 lastSwap = -1;
    std::atomic<bool> recording{false};
    std::vector<double> guiWork;
    std::atomic<qint64> syncStart{-1};
    qint64 animated = -1;
    // The GUI thread's part of a frame: from the animations' advance through the polish (where
    // the views make and reuse delegates) to the scene graph's sync.
    QObject::connect(&view, &QQuickWindow::afterAnimating, &view,
                     [&] { animated = frames.nsecsElapsed(); });
    QObject::connect(
        &view, &QQuickWindow::beforeSynchronizing, &view,
        [&] {
            const qint64 now = frames.nsecsElapsed();
            syncStart = now;
            if (recording && animated >= 0) {
                guiWork.push_back(static_cast<double>(now - animated) / 1e6);
            }
        },
        Qt::DirectConnection);
    bool firstTiles = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const qint64 now = frames.nsecsElapsed();
        if (recording && lastSwap >= 0) {
            intervals.push_back(static_cast<double>(now - lastSwap) / 1e6);
            if (syncStart >= 0) {
                renderWork.push_back(static_cast<double>(now - syncStart.load()) / 1e6);
            }
        }
        lastSwap = now;
        if (!firstTiles) {
            QQuickItem* grid = findView(view.rootObject(), list);
            if (grid && grid->property("count").toInt() > 0 && grid->isVisible()) {
                firstTiles = true;
                std::printf("videos %d (made in %.0f ms)\nstart to first tiles shown: %.0f ms\n",
                            count, madeLibrary,
                            static_cast<double>(g_sinceStart.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
            }
        }
    });

    // Time for the first pictures (two seconds unless --settle says), then scroll.
    QPropertyAnimation scroll;
    QTimer::singleShot(settleMs, &view, [&] {
        if (!shot.isEmpty()) {
            view.grabWindow().save(shot);
        }
        QQuickItem* grid = findView(view.rootObject(), list);
        if (!grid) {
            std::printf("no grid\n");
            QGuiApplication::exit(1);
            return;
        }
        std::printf("thumbnail requests in the first %d ms: %d\n", settleMs, thumbnails.requests);
        const double start = grid->property("contentY").toDouble();
        const double distance =
            std::min(speed * seconds, grid->property("contentHeight").toDouble());
        scroll.setTargetObject(grid);
        scroll.setPropertyName("contentY");
        scroll.setStartValue(start);
        scroll.setEndValue(start + distance);
        scroll.setDuration(seconds * 1000);
        recording = true;
        QObject::connect(&scroll, &QPropertyAnimation::finished, &view, [&, distance] {
            recording = false;
            std::printf("scrolled %.0f px in %d s (%.0f px/s), thumbnail requests %d\n", distance,
                        seconds, distance / seconds, thumbnails.requests);
            std::printf("frame interval while scrolling: frames %zu  p50 %.2f ms  p95 %.2f ms  "
                        "p99 %.2f ms  max %.2f ms (goal: p95 under 16.7 ms)\n",
                        intervals.size(), percentile(intervals, 0.5), percentile(intervals, 0.95),
                        percentile(intervals, 0.99),
                        intervals.empty() ? 0.0
                                          : *std::max_element(intervals.begin(), intervals.end()));
            std::printf("render thread per frame (sync to swap): p50 %.2f ms  p95 %.2f ms\n",
                        percentile(renderWork, 0.5), percentile(renderWork, 0.95));
            std::printf(
                "GUI thread per frame (animation, polish, sync): p50 %.2f ms  p95 %.2f ms\n",
                percentile(guiWork, 0.5), percentile(guiWork, 0.95));
            std::fflush(stdout);
            auto* home = view.rootObject()->findChild<LibraryScreenState*>();
            if (!tabs || !home) {
                QGuiApplication::quit();
                return;
            }
            async::detach(tabPhases(view, *home, *ticks, seconds, speed),
                          QStringLiteral("tab phases"));
        });
        scroll.start();
    });
    return app.exec();
}

