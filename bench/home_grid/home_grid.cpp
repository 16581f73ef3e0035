// The home screen with a library of 50,000 videos in 2,000 folders, 5,000 of them favourites: the
// time from the start of the process to the first frame that shows tiles (the library answers at
// once, as a warm scan does, and pictures come from a source that answers after 20 ms, as the
// host's thumbnail workers do), then the interval between presented frames while the grid scrolls
// down at a steady speed (a fast fling's, 3000 px/s by default; new tiles and their pictures come
// into view all the time), and the render thread's share of each frame. Prints p50/p95/p99/max.
// Then the tabs: the time from a tab switch to the first frame that draws the Folders tab's rows
// and the Favorites tab's tiles (goal: at most 300 ms each), the frame interval while the Folders
// list scrolls (goal: p95 at most 16.7 ms), and the time from "Select all" of every video to the
// frame that draws their ticks (goal: at most 100 ms). Last, the floor of the scroll: a bare
// GridView of the same cell size and count, plain Image delegates over the same 20 ms picture
// source, scrolled at the same speed in a window of the same size; it prints both p95s and the
// ratio. Run it under xvfb-run from the release build:
//   home_grid [videos, default 50000] [seconds of scrolling, default 10] [px/s, default 3000]
//             [--list] [--shot file] [--settle ms before scrolling, default 2000] [--no-tabs]
// With --idle-memory it measures instead the resident memory of the home screen at rest, with
// an empty library and with [videos, default 5000] (idle_memory.h), 3 runs each unless --runs:
//   home_grid [videos] --idle-memory [--runs n] [--settle ms at rest, default 5000]
#include "app/library/actions/video_actions.h"
#include "app/library/grid/video_grid.h"
#include "app/library/home/library_screen_state.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_source.h"
#include "app/platform/preferences.h"
#include "bench/home_grid/idle_memory.h"
#include "bench/library_bench_environment.h"

#include "app/async/detach.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPropertyAnimation>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QThreadPool>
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

// The floor's pictures: each request asks the same source on the GUI thread (as the program's
// thumbnail cache does), then decodes off it; a response that Qt dropped meanwhile gets nothing.
class BareResponse final : public QQuickImageResponse {
public:
    struct State {
        QMutex lock;
        BareResponse* response = nullptr;
    };

    BareResponse(BenchThumbnails& source, MediaAssetPtr asset)
        : m_state(std::make_shared<State>()) {
        m_state->response = this;
        QMetaObject::invokeMethod(
            qApp,
            [state = m_state, &source, asset] {
                async::detach(fetch(state, source, asset), QStringLiteral("bare grid picture"));
            },
            Qt::QueuedConnection);
    }
    ~BareResponse() override {
        QMutexLocker guard(&m_state->lock);
        m_state->response = nullptr;
    }

    QQuickTextureFactory* textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

private:
    static QCoro::Task<void> fetch(std::shared_ptr<State> state, BenchThumbnails& source,
                                   MediaAssetPtr asset);

    std::shared_ptr<State> m_state;
    QImage m_image;
};

class BareProvider final : public QQuickAsyncImageProvider {
public:
    BareProvider(BenchThumbnails& source, const QList<MediaAssetPtr>& videos)
        : m_source(source), m_videos(videos) {}
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize&) override {
        const int index = std::clamp(id.toInt(), 0, static_cast<int>(m_videos.size()) - 1);
        return new BareResponse(m_source, m_videos.at(index));
    }

private:
    BenchThumbnails& m_source;
    QList<MediaAssetPtr> m_videos;
};

QCoro::Task<void> BareResponse::fetch(std::shared_ptr<State> state, BenchThumbnails& source,
                                      MediaAssetPtr asset) {
    const std::optional<QByteArray> bytes = co_await source.thumbnail(std::move(asset));
    QThreadPool::globalInstance()->start([state, bytes] {
        const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
        QMutexLocker guard(&state->lock);
        if (state->response) {
            state->response->m_image = image;
            Q_EMIT state->response->finished();
        }
    });
}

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
        const double distance =
            std::min(speed * seconds, list->property("contentHeight").toDouble());
        const std::vector<double> intervals =
            co_await library_bench::scrollFrames(ticks, list, distance, seconds);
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
}

// The scroll's floor (see the top): the bare grid where ours was, scrolled the same way.
struct ScrollFigures {
    double p95 = 0;
    double guiP50 = 0;
};

struct GridCells {
    double width = 0;
    double height = 0;
};

QCoro::Task<void> bareFloor(BenchThumbnails& thumbnails, QList<MediaAssetPtr> videos, QRectF area,
                            GridCells cells, int seconds, double speed, int settleMs,
                            ScrollFigures ours) {
    const double cellWidth = cells.width;
    const double cellHeight = cells.height;
    QQuickView bare;
    bare.engine()->addImageProvider(QStringLiteral("bare"), new BareProvider(thumbnails, videos));
    bare.resize(1280, 800);
    bare.setSource(QUrl(QStringLiteral("qrc:/home_grid/BareGrid.qml")));
    QQuickItem* grid = bare.rootObject()
                           ? bare.rootObject()->findChild<QQuickItem*>(QStringLiteral("bareGrid"))
                           : nullptr;
    if (!grid) {
        std::printf("no bare grid\n");
        co_return;
    }
    grid->setPosition(area.topLeft());
    grid->setSize(area.size());
    grid->setProperty("cellWidth", cellWidth);
    grid->setProperty("cellHeight", cellHeight);
    // The gaps between our tiles.
    grid->setProperty("columnGap", VideoGrid::kColumnSpacing);
    grid->setProperty("rowGap", VideoGrid::kRowSpacing);
    grid->setProperty("videos", static_cast<int>(videos.size()));
    bare.show();
    co_await pause(settleMs);

    std::vector<double> intervals;
    std::vector<double> guiWork;
    QElapsedTimer frames;
    frames.start();
    qint64 lastSwap = -1;
    qint64 animated = -1;
    bool recording = true;
    QObject::connect(&bare, &QQuickWindow::afterAnimating, &bare,
                     [&] { animated = frames.nsecsElapsed(); });
    QObject::connect(
        &bare, &QQuickWindow::beforeSynchronizing, &bare,
        [&] {
            if (recording && animated >= 0) {
                guiWork.push_back(static_cast<double>(frames.nsecsElapsed() - animated) / 1e6);
            }
        },
        Qt::DirectConnection);
    QObject::connect(&bare, &QQuickWindow::frameSwapped, &bare, [&] {
        const qint64 now = frames.nsecsElapsed();
        if (recording && lastSwap >= 0) {
            intervals.push_back(static_cast<double>(now - lastSwap) / 1e6);
        }
        lastSwap = now;
    });
    QPropertyAnimation scroll(grid, "contentY");
    const double distance = std::min(speed * seconds, grid->property("contentHeight").toDouble());
    scroll.setStartValue(0.0);
    scroll.setEndValue(distance);
    scroll.setDuration(seconds * 1000);
    scroll.start();
    co_await qCoro(&scroll, &QPropertyAnimation::finished);
    recording = false;
    const double p95 = percentile(intervals, 0.95);
    std::printf("floor: bare GridView (%d cells of %.0fx%.0f, plain Image delegates, the same "
                "source), scrolling at %.0f px/s: frames %zu  p50 %.2f ms  p95 %.2f ms  p99 %.2f "
                "ms; GUI thread p50 %.2f ms\n",
                static_cast<int>(videos.size()), cellWidth, cellHeight, speed, intervals.size(),
                percentile(intervals, 0.5), p95, percentile(intervals, 0.99),
                percentile(guiWork, 0.5));
    std::printf("scroll interval p95, ours / floor: %.2f / %.2f ms = %.2fx (goal: at most 1.25x); "
                "GUI thread p50 ours %.2f ms, floor %.2f ms\n",
                ours.p95, p95, p95 > 0 ? ours.p95 / p95 : 0.0, ours.guiP50,
                percentile(guiWork, 0.5));
    std::fflush(stdout);
}

// After our scroll: the tabs (without a home screen, none), then the floor, then the end.
QCoro::Task<void> afterScroll(QQuickView& view, LibraryScreenState* home, FrameTicks& ticks,
                              BenchThumbnails& thumbnails, QList<MediaAssetPtr> videos, QRectF area,
                              GridCells cells, int seconds, double speed, int settleMs,
                              ScrollFigures ours) {
    if (home) {
        co_await tabPhases(view, *home, ticks, seconds, speed);
    }
    view.hide();
    co_await bareFloor(thumbnails, std::move(videos), area, cells, seconds, speed, settleMs, ours);
    QGuiApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    g_sinceStart.start();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    const bool idleMemory = args.contains(QStringLiteral("--idle-memory"));
    const bool idleChild = args.contains(QStringLiteral("--idle-child"));
    const bool countGiven = args.size() > 1 && !args.at(1).startsWith(u'-');
    // A child of the idle comparison may have an empty library.
    int count = idleMemory ? 5000 : 50000;
    if (countGiven) {
        count = std::max(idleChild ? 0 : 1, args.at(1).toInt());
    }
    const int seconds = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 10;
    const double speed =
        args.size() > 3 && !args.at(3).startsWith(u'-') ? args.at(3).toDouble() : 3000.0;
    const bool list = args.contains(QStringLiteral("--list"));
    const qsizetype shotAt = args.indexOf(QStringLiteral("--shot"));
    const QString shot = shotAt > 0 && shotAt + 1 < args.size() ? args.at(shotAt + 1) : QString();
    const bool tabs = !args.contains(QStringLiteral("--no-tabs"));
    const qsizetype settleAt = args.indexOf(QStringLiteral("--settle"));
    int settleMs = idleMemory ? 5000 : 2000;
    if (settleAt > 0 && settleAt + 1 < args.size()) {
        settleMs = args.at(settleAt + 1).toInt();
    }
    if (idleMemory) {
        const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
        const int runs =
            runsAt > 0 && runsAt + 1 < args.size() ? std::max(1, args.at(runsAt + 1).toInt()) : 3;
        return home_idle_memory::compare(QCoreApplication::applicationFilePath(), count, runs,
                                         settleMs);
    }

    // The home's "Me" section reads its PIN state from the preferences.
    QTemporaryDir preferencesFolder;
    std::unique_ptr<Preferences> preferences =
        Preferences::open(preferencesFolder.filePath(QStringLiteral("preferences.sqlite3")));
    Preferences::setInstance(preferences.get());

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

    if (idleChild) {
        QTimer::singleShot(settleMs, &view, [] {
            std::printf("%s %ld\n", home_idle_memory::kChildLine, home_idle_memory::residentKb());
            std::fflush(stdout);
            QGuiApplication::quit();
        });
        const int code = app.exec();
        Preferences::setInstance(nullptr);
        return code;
    }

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
            QQuickItem* shown = findView(view.rootObject(), list);
            const ScrollFigures ours{percentile(intervals, 0.95), percentile(guiWork, 0.5)};
            const QRectF area(shown->mapToScene(QPointF(0, 0)), shown->size());
            const GridCells cells{shown->property("cellWidth").toDouble(),
                                  shown->property("cellHeight").toDouble()};
            async::detach(afterScroll(view, tabs ? home : nullptr, *ticks, thumbnails,
                                      environment->videoList(), area, cells, seconds, speed,
                                      settleMs, ours),
                          QStringLiteral("tab phases and the floor"));
        });
        scroll.start();
    });
    const int code = app.exec();
    Preferences::setInstance(nullptr);
    return code;
}
