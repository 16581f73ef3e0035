// The music section at 10,000 and 50,000 songs (empty files that a stand-in host describes, so
// the scan costs nothing to set up), under xvfb, and prints:
//  - the section opened to its first rows drawn, against a bare ListView of the section's own song
//    rows over the same songs, drawn in the same run (goal at 10,000: <= 300 ms and <= 1.3x the
//    bare list), and, for reference, a bare ListView of as many plain rows of the same size (a
//    box and two texts);
//  - a search keystroke to the updated list, our work only (goal: <= 10 ms at 10,000, <= 50 ms
//    at 50,000), over the queries "a", "an", "ann", "anna", "ann" (typing, then a backspace);
//  - the frame interval p95 of ten flings down the songs, against the bare list flung alike
//    (goal: <= 1.25x the bare list);
//  - then, in a window tall enough for 20 rows, from the end of one more fling to every cover in
//    the window shown (the stand-in host answers every song's art at once with the same 160 px
//    JPEG, so this is the section's own work: the request, the decode, the upload; goal
//    <= 300 ms for 20 covers).
// All in one window, as the home screen opens the section in its own. The window first shows
// and drops the home screen over 200 videos, which the program has always drawn before one of
// its sections opens (and so that neither side pays the window's and the engine's first start);
// then at 10,000 songs the section and the two bare lists are each opened for the first time, at
// 50,000 for the second. Whichever opens first in a process pays what Qt and the graphics driver
// make at their first use and keep (the song rows' types, glyphs, shader variants), so the run
// first times each one's first opening at 10,000 in a process of its own, five of each, the
// order rotating; the section's goal is measured there.
// Run it from the release build:
//   xvfb-run -a -s "-screen 0 1280x1600x24" build/release/bench/music_tab

#include "app/library/home/library_screen_state.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/music_tab_state.h"
#include "app/music/song_list_model.h"
#include "app/music/song_selection.h"
#include "app/platform/preferences.h"

#include "engine/local_messenger_pair.h"

#include "bench/bench_figures.h"
#include "bench/library_bench_environment.h"
#include "support/fake_desktop_host.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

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

constexpr int kWidth = 900;
constexpr int kHeight = 760;
constexpr int kTallHeight = 1500;
// The videos of the home screen shown before the section.
constexpr int kHomeVideos = 200;

struct Opened {
    double openMs = 0;
    double flingP95 = 0;
    double coversMs = 0;
    int covers = 0;
};

struct Covers {
    int inFrame = 0;
    int shown = 0;
};

// The cover images inside the list's frame, and how many of them show a picture.
void countCovers(QQuickItem* item, const QRectF& frame, Covers& covers) {
    if (!item || !item->isVisible()) {
        return;
    }
    if (item->objectName() == u"coverArt" &&
        frame.intersects(item->mapRectToScene(item->boundingRect()))) {
        ++covers.inFrame;
        covers.shown += item->property("status").toInt() == 1 /* Image.Ready */ &&
                        item->implicitWidth() > 0;
    }
    for (QQuickItem* child : item->childItems()) {
        countCovers(child, frame, covers);
    }
}

Covers covers(QQuickItem* list) {
    Covers found;
    countCovers(list, list->mapRectToScene(list->boundingRect()), found);
    return found;
}

// A 160 px JPEG of a gradient, about the size of a real song's art at that size.
QByteArray coverJpeg() {
    QImage image(160, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x, y, (x * y) % 256));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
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

// Whether the window holds a list of that many rows with rows made in its frame.
bool showsRows(QQuickView& view, int rows) {
    QQuickItem* list = firstList(view.contentItem());
    auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content || list->property("count").toInt() != rows) {
        return false;
    }
    const QRectF frame = list->mapRectToScene(list->boundingRect());
    const QList<QQuickItem*> made = content->childItems();
    return std::any_of(made.begin(), made.end(), [&](QQuickItem* row) {
        return row->isVisible() && row->height() > 0 &&
               frame.intersects(row->mapRectToScene(row->boundingRect()));
    });
}

// Waits while the window goes on drawing frames.
void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    spin([&] { return clock.elapsed() > ms; }, ms + 1000);
}

// Drops what the window shows and lets it draw nothing for a while.
void hide(QQuickView& view) {
    view.rootObject()->setProperty("shown", QString());
    // The loader's item goes by a deferred delete, which only the top event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(300);
}

// In the one window of the run, as the home screen opens the section in its window: the time
// from asking for what is shown ("tab", "songRows" or "bare") to the first frame that shows its
// rows, which stay shown.
double timeOpening(QQuickView& view, const QString& shown, int rows) {
    view.resize(kWidth, kHeight);
    settle(300);
    QQuickItem* root = view.rootObject();
    root->setProperty("rows", rows);
    // What the window synchronises (the GUI thread waits meanwhile, so the items hold still)
    // is what the next swapped frame shows.
    std::atomic<bool> synced = false;
    std::atomic<bool> drawn = false;
    double drawnMs = 0;
    QElapsedTimer clock;
    const auto syncing = QObject::connect(
        &view, &QQuickWindow::afterSynchronizing, &view,
        [&] { synced = showsRows(view, rows); }, Qt::DirectConnection);
    // Timed as the frame is swapped, not when this thread next wakes.
    const auto drawing = QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            if (synced && !drawn) {
                drawnMs = bench::elapsedMs(clock);
                drawn = true;
            }
        },
        Qt::DirectConnection);
    clock.start();
    root->setProperty("shown", shown);
    spin([&] { return drawn.load(); });
    if (!drawn) {
        std::fprintf(stderr, "the rows were never drawn\n");
    }
    QObject::disconnect(syncing);
    QObject::disconnect(drawing);
    return drawnMs;
}

// The opening's time, then ten flings and, for the section, the covers; then the window shows
// nothing again.
Opened open(QQuickView& view, const QString& shown, int rows) {
    Opened result;
    result.openMs = timeOpening(view, shown, rows);
    const auto closing = qScopeGuard([&] { hide(view); });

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
    if (shown != u"tab") {
        return result;
    }
    view.resize(kWidth, kTallHeight);
    settle(1000);
    QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -8000));
    spin([&] { return !list->property("moving").toBool(); }, 10000);
    QElapsedTimer fromFlingEnd;
    fromFlingEnd.start();
    spin(
        [&] {
            const Covers now = covers(list);
            return now.inFrame > 0 && now.shown == now.inFrame;
        },
        10000);
    result.coversMs = bench::elapsedMs(fromFlingEnd);
    result.covers = covers(list).inFrame;
    return result;
}

// Shows and drops the home screen (with a library of videos), which the program has always
// shown, with its bars, tabs, tiles and their texts and icons, before one of its sections opens.
void showHome(QQuickView& view) {
    view.rootObject()->setProperty("shown", u"home"_s);
    settle(300);
    hide(view);
}

// The times of first openings at 10,000 songs, each in a process of its own (this program,
// asked for that one opening), rotating the order of the section and the two bare lists.
struct FirstOpenings {
    std::vector<double> tab;
    std::vector<double> songRows;
    std::vector<double> bare;
};

// Nothing when the child failed or drew no rows (it says why on the shared error output).
std::optional<double> firstOpeningInItsOwnProcess(const QString& shown) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {u"--first-opening"_s, shown});
    bool read = false;
    const double ms = child.waitForFinished(120000) &&
                              child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                          ? child.readAllStandardOutput().trimmed().toDouble(&read)
                          : 0;
    if (!read || !(ms > 0)) {
        std::fprintf(stderr, "the first opening of %s failed\n", qPrintable(shown));
        return std::nullopt;
    }
    return ms;
}

FirstOpenings firstOpenings(int rounds) {
    FirstOpenings found;
    const std::vector<std::pair<QString, std::vector<double>*>> kinds{
        {u"tab"_s, &found.tab}, {u"songRows"_s, &found.songRows}, {u"bare"_s, &found.bare}};
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < kinds.size(); ++k) {
            const auto& [shown, times] = kinds[(k + round) % kinds.size()];
            if (const std::optional<double> ms = firstOpeningInItsOwnProcess(shown)) {
                times->push_back(*ms);
            }
        }
    }
    return found;
}

// "12.3 (11.0-14.1) of 5": the median, the least, the most and how many.
QByteArray spread(const std::vector<double>& times) {
    if (times.empty()) {
        return "none";
    }
    const auto [least, most] = std::minmax_element(times.begin(), times.end());
    return QByteArray::number(bench::median(times), 'f', 1) + " (" +
           QByteArray::number(*least, 'f', 1) + "-" + QByteArray::number(*most, 'f', 1) +
           ") of " + QByteArray::number(qsizetype(times.size()));
}

double ratio(double ours, double floor) {
    return floor > 0 ? ours / floor : 0.0;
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
    host.thumbnailAnswer = engine::EncodableValue(coverJpeg());
    DesktopMedia::setActiveForTesting(true);
    DesktopMedia::setCacheFolderForTesting(QDir(root.path()).filePath(u"cache"_s));
    DesktopMedia::init({}, pair.app());
    Preferences::instance().setStringList(DesktopMediaKeys::kVideoFolders, {});
    LibraryScreenState::setDefaultEnvironmentForTesting(
        std::make_shared<library_bench::BenchEnvironment>(kHomeVideos));
    library_bench::BenchThumbnails thumbnails;
    ThumbnailCache::setSource(&thumbnails);

    // Asked for by the run itself, in a process of its own: one first opening, its time printed.
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype asked = arguments.indexOf(u"--first-opening"_s);
    const QString firstOpening = asked > 0 ? arguments.value(asked + 1) : QString();
    if (firstOpening.isEmpty()) {
        constexpr int kRounds = 5;
        const FirstOpenings first = firstOpenings(kRounds);
        const double tab = bench::median(first.tab);
        std::printf("first openings at 10,000 songs, each in a process of its own after the home "
                    "screen, %d asked of each, ms, median (min-max) of those drawn:\n"
                    "  section %s, bare list of its song rows %s: %.2fx; bare list of plain rows "
                    "%s: %.2fx\n",
                    kRounds, spread(first.tab).constData(), spread(first.songRows).constData(),
                    ratio(tab, bench::median(first.songRows)), spread(first.bare).constData(),
                    ratio(tab, bench::median(first.bare)));
        std::printf("in this process (10,000: the first openings, the section first; 50,000: "
                    "later ones):\n");
        std::printf("songs   open(ms) bare rows(ms) ratio  plain rows(ms) ratio  key p50(ms) "
                    "key p95(ms) key worst(ms)  fling p95(ms) bare p95(ms) ratio  covers(ms) "
                    "of\n");
    }
    QQuickView view;
    view.engine()->addImportPath(u"qrc:/"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(kWidth, kHeight);
    view.setSource(QUrl(u"qrc:/music_tab/MusicTabBench.qml"_s));
    if (view.status() != QQuickView::Ready) {
        std::fprintf(stderr, "the bench's view did not load\n");
        return 1;
    }
    view.show();
    int exitCode = 0;
    for (const int count : {10000, 50000}) {
        Preferences::instance().setStringList(DesktopMediaKeys::kMusicFolders,
                                              {makeSongs(root, count)});
        MusicController controller;
        MusicController::setInstanceForTesting(&controller);
        MusicLibrary library;
        MusicLibrary::setInstanceForTesting(&library);
        const auto instances = qScopeGuard([] {
            MusicLibrary::setInstanceForTesting(nullptr);
            MusicController::setInstanceForTesting(nullptr);
        });
        // A first load fills the probe cache, so the opening measures the section, not the scan
        // of the stand-in.
        bool loaded = false;
        auto loading = [](MusicLibrary& l, bool& done) -> QCoro::Task<void> {
            co_await l.load();
            done = true;
        }(library, loaded);
        spin([&] { return loaded; });

        if (count == 10000) {
            showHome(view); // and the window's and the engine's start
        }
        SongSelection selection;
        SongListModel songRows(selection, &view);
        songRows.setSongs(library.songs());
        view.rootObject()->setProperty("songs", QVariant::fromValue(&songRows));
        const int rows = int(library.songs().size());
        if (!firstOpening.isEmpty()) {
            const double ms = timeOpening(view, firstOpening, rows);
            if (ms > 0) {
                std::printf("%.3f\n", ms);
            } else {
                exitCode = 1;
            }
            hide(view);
            view.rootObject()->setProperty("songs", QVariant());
            break;
        }
        // At 10,000 the first opening of each, at 50,000 a later one. The section opens first:
        // it pays the first making of the song rows it shares with the first bare list (what the
        // first openings in their own processes leave out).
        const Opened tab = open(view, u"tab"_s, rows);
        const Opened bareRows = open(view, u"songRows"_s, rows);
        const Opened bare = open(view, u"bare"_s, rows);
        view.rootObject()->setProperty("songs", QVariant());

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
        std::printf("%6d %9.1f %13.1f %5.2f %15.1f %5.2f %11.2f %11.2f %13.2f  %13.2f %12.2f %5.2f "
                    "%11.1f %3d\n",
                    count, tab.openMs, bareRows.openMs, ratio(tab.openMs, bareRows.openMs),
                    bare.openMs, ratio(tab.openMs, bare.openMs), key.p50, key.p95, key.worst,
                    tab.flingP95, bare.flingP95, ratio(tab.flingP95, bare.flingP95), tab.coversMs,
                    tab.covers);
    }
    ThumbnailCache::setSource(nullptr);
    LibraryScreenState::setDefaultEnvironmentForTesting(nullptr);
    DesktopMedia::resetForTesting();
    Preferences::setInstance(nullptr);
    return exitCode;
}
