// The library's pages at size: a folder of 5,000 videos and a playlist of 2,000 (the library
// answers at once, as a warm scan does; pictures come from a source that answers after 20 ms).
// For each page: the time from the push to the first frame that draws its rows (goal: at most
// 300 ms; for the folder beside the floor, a plain ListView of the same rows' titles pushed the
// same way in the same run, so a loaded machine shows in both), then the interval between presented
// frames while its list scrolls at a steady speed (goal: p95 at most 16.7 ms). For the playlist
// also the drag reorder: each step moves the dragged row one place on (what a drag passing over a
// row does), and the time from the step to the frame that shows it is measured (goal: p95 at
// most 16.7 ms). Prints p50/p95/p99/max. Run it under xvfb-run from the release build (the CPU
// renderer there is llvmpipe). The pages open over a stand-in of the home's Folders tab: the
// program has drawn text and icons before any page opens, so the process's first font set-up
// (fontconfig, the icon font's decoding; about half of a first push over an empty root) is not
// counted against the first page.
//   library_screens [folder videos, default 5000] [playlist videos, default 2000]
//                   [seconds of scrolling, default 5] [px/s, default 3000] [drag steps, 120]
#include "bench/library_bench_environment.h"

#include "app/library/pages/folder_route.h"
#include "app/library/pages/folder_screen_state.h"
#include "app/library/pages/playlist_route.h"
#include "app/library/pages/playlist_screen_state.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/platform/preferences.h"
#include "app/shell/navigator.h"

#include "app/async/detach.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QQmlEngine>
#include <QQuickView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using namespace library_bench;

struct Options {
    int folderVideos = 5000;
    int playlistVideos = 2000;
    int seconds = 5;
    double speed = 3000;
    int dragSteps = 120;
};

// The list view of the model, visible with rows.
QQuickItem* viewOf(QQuickView& view, QObject* model) {
    return shownViewOf(view.rootObject(), model, view.width());
}

// The page on top of the stack and the state it shows.
template <class State> State* topState(QQuickView& view) {
    QQuickItem* stack = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("navigator"));
    QQuickItem* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    return page ? page->property("screen").value<State*>() : nullptr;
}

void print(const char* what, const std::vector<double>& samples, const char* goal) {
    std::printf("%s: samples %zu  p50 %.2f ms  p95 %.2f ms  p99 %.2f ms  max %.2f ms (%s)\n", what,
                samples.size(), percentile(samples, 0.5), percentile(samples, 0.95),
                percentile(samples, 0.99),
                samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end()), goal);
    std::fflush(stdout);
}

// The frame intervals while the view scrolls down at the speed, at most to its end.
QCoro::Task<std::vector<double>> scrollFrames(FrameTicks& ticks, QQuickItem* list,
                                              const Options& options) {
    const double distance = std::min(options.speed * options.seconds,
                                     list->property("contentHeight").toDouble() - list->height());
    co_return co_await library_bench::scrollFrames(ticks, list, std::max(0.0, distance),
                                                   options.seconds);
}

// The floor: a plain ListView over a plain model of the titles, pushed through the same stack.
QCoro::Task<double> bareListShown(QQuickView& view, FrameTicks& ticks,
                                  const QList<MediaAssetPtr>& videos) {
    QStringList titles;
    for (const MediaAssetPtr& video : videos) {
        titles.append(video->title.value_or(QString()));
    }
    QStringListModel rows(titles);
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(view.rootObject(), "pushBareList",
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(&rows)));
    const double shown = co_await ticks.firstFrameWhere(
        clock, [&] { return shownViewOf(view.rootObject(), &rows, view.width()) != nullptr; });
    Navigator::instance().popToRoot();
    co_await pause(1000);
    co_return shown;
}

QCoro::Task<void> run(QQuickView& view, FrameTicks& ticks, BenchEnvironment& library,
                      Options options) {
    // ---- folder ----
    auto folder = std::make_shared<BenchFolder>();
    folder->id = QStringLiteral("/videos/big");
    folder->name = QStringLiteral("Big folder");
    for (int i = 0; i < options.folderVideos && i < library.videoList().size(); ++i) {
        folder->items.append(library.videoList().at(i));
    }
    const double floor = co_await bareListShown(view, ticks, folder->items);
    auto folderRoute = std::make_unique<FolderRoute>(folder);
    QQmlEngine::setObjectOwnership(folderRoute.get(), QQmlEngine::CppOwnership);
    QElapsedTimer clock;
    clock.start();
    async::detach(Navigator::instance().push(
        QStringLiteral("FolderScreen"),
        {{QStringLiteral("route"), QVariant::fromValue(folderRoute.get())}}));
    const double folderShown = co_await ticks.firstFrameWhere(clock, [&] {
        auto* state = topState<FolderScreenState>(view);
        return state && viewOf(view, state->videosModel()) != nullptr;
    });
    auto* folderState = topState<FolderScreenState>(view);
    std::printf("folder of %d videos, push to first rows drawn: %.0f ms (goal: at most 300 ms); "
                "floor, a plain list of the same rows: %.0f ms\n",
                folderState ? folderState->videosModel()->count() : 0, folderShown, floor);
    std::fflush(stdout);
    co_await pause(1500);
    if (folderState) {
        if (QQuickItem* grid = viewOf(view, folderState->videosModel())) {
            print("folder grid scroll, frame interval", co_await scrollFrames(ticks, grid, options),
                  "goal: p95 at most 16.7 ms");
        }
    }
    Navigator::instance().popToRoot();
    co_await pause(1000);

    // ---- playlist ----
    QStringList ids;
    for (int i = 0; i < options.playlistVideos && i < library.videoList().size(); ++i) {
        ids.append(library.videoList().at(i)->id);
    }
    const Playlist playlist = co_await PlaylistStore::videos().create(QStringLiteral("Long"));
    co_await PlaylistStore::videos().setOrder(playlist.id, ids);
    auto playlistRoute =
        std::make_unique<PlaylistRoute>(playlist.id, playlist.name, library.videoList());
    QQmlEngine::setObjectOwnership(playlistRoute.get(), QQmlEngine::CppOwnership);
    clock.restart();
    async::detach(Navigator::instance().push(
        QStringLiteral("PlaylistScreen"),
        {{QStringLiteral("route"), QVariant::fromValue(playlistRoute.get())}}));
    // The list's model is the page's DelegateModel: its rows are drawn once its content holds
    // delegates.
    const double playlistShown = co_await ticks.firstFrameWhere(clock, [&] {
        QQuickItem* shown =
            view.rootObject()->findChild<QQuickItem*>(QStringLiteral("playlistList"));
        QQuickItem* content = shown ? shown->property("contentItem").value<QQuickItem*>() : nullptr;
        return shown && shown->isVisible() && content && !content->childItems().isEmpty();
    });
    auto* playlistState = topState<PlaylistScreenState>(view);
    std::printf("playlist of %d videos, push to first rows drawn: %.0f ms (goal: at most 300 ms)\n",
                playlistState ? playlistState->videos()->count() : 0, playlistShown);
    std::fflush(stdout);
    co_await pause(1500);
    QQuickItem* list = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("playlistList"));
    if (playlistState && list) {
        print("playlist scroll, frame interval", co_await scrollFrames(ticks, list, options),
              "goal: p95 at most 16.7 ms");
        list->setProperty("contentY", 0);
        co_await pause(1000);

        // A row dragged down over the next rows, one place per step.
        std::vector<double> steps;
        int at = 0;
        for (int i = 0; i < options.dragSteps; ++i) {
            QElapsedTimer step;
            step.start();
            playlistState->dragMove(at, at + 1);
            ++at;
            co_await qCoro(&ticks, &FrameTicks::swapped);
            steps.push_back(static_cast<double>(step.nsecsElapsed()) / 1e6);
        }
        print("drag reorder, step to the frame that shows it", steps, "goal: p95 at most 16.7 ms");
        playlistState->reorder(0, at + 1);
    }
    Navigator::instance().popToRoot();
    co_await pause(500);
    QGuiApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    Options options;
    const auto number = [&](int at, auto fallback) {
        return args.size() > at ? static_cast<decltype(fallback)>(args.at(at).toDouble())
                                : fallback;
    };
    options.folderVideos = std::max(1, number(1, options.folderVideos));
    options.playlistVideos = std::max(1, number(2, options.playlistVideos));
    options.seconds = std::max(1, number(3, options.seconds));
    options.speed = number(4, options.speed);
    options.dragSteps = std::max(1, number(5, options.dragSteps));

    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences =
        Preferences::open(folder.filePath(QStringLiteral("preferences.sqlite3")));
    Preferences::setInstance(preferences.get());

    auto library =
        std::make_shared<BenchEnvironment>(std::max(options.folderVideos, options.playlistVideos));
    FolderScreenState::setDefaultEnvironmentForTesting(library);
    BenchThumbnails thumbnails;
    ThumbnailCache::setSource(&thumbnails);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    view.setSource(QUrl(QStringLiteral("qrc:/library_screens/LibraryScreens.qml")));
    if (!view.rootObject()) {
        return 1;
    }
    QStringList folderNames;
    for (int i = 0; i < 12; ++i) {
        folderNames.append(QStringLiteral("Folder %1").arg(i, 4, 10, QLatin1Char('0')));
    }
    view.rootObject()->setProperty("folderNames", folderNames);
    view.show();
    FrameTicks ticks(view);
    QTimer::singleShot(1000, &view, [&] {
        async::detach(run(view, ticks, *library, options), QStringLiteral("library screens"));
    });
    const int code = app.exec();
    Preferences::setInstance(nullptr);
    return code;
}
