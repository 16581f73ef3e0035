// Frame times of the home frame with three glass panels, with the page still, with the page
// changing every frame, and over a playing 1080p video; then the floor of the last, the same video
// item alone in the window over the same playing video. Prints p50/p95/max of the interval
// between presented frames and of the render thread's work per frame, and the ratio of the
// panels over the video to the video alone. Run it under xvfb-run
// (the video is generated with the ffmpeg command); set VEXALUNE_GLASS=flat to measure the
// translucent fallback instead of the blur.
//   frame_time [seconds per phase, default 8]
#include "app/look/glass_effects.h"
#include "app/platform/media_player.h"
#include "support/player_media_fixtures.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

struct Samples {
    QMutex lock;
    std::vector<double> intervals;
    std::vector<double> work;
    QElapsedTimer clock;
    qint64 lastSwap = -1;
    qint64 syncStart = -1;
    bool recording = false;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Prints a phase's figures; returns its interval p95.
double print(const char* phase, const std::vector<double>& intervals,
             const std::vector<double>& work) {
    std::printf("%-28s frames %5zu  interval p50 %6.2f ms  p95 %6.2f ms  max %6.2f ms  |  "
                "render work p50 %6.2f ms  p95 %6.2f ms\n",
                phase, intervals.size(), percentile(intervals, 0.5), percentile(intervals, 0.95),
                intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()),
                percentile(work, 0.5), percentile(work, 0.95));
    std::fflush(stdout);
    return percentile(intervals, 0.95);
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setSource(QUrl(QStringLiteral("qrc:/frame_time/HomeFrame.qml")));
    if (!view.rootObject()) {
        return 1;
    }
    view.resize(1280, 800);
    view.show();

    Samples samples;
    samples.clock.start();
    QObject::connect(
        &view, &QQuickWindow::beforeSynchronizing, &view,
        [&samples] {
            QMutexLocker guard(&samples.lock);
            samples.syncStart = samples.clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&samples] {
            QMutexLocker guard(&samples.lock);
            const qint64 now = samples.clock.nsecsElapsed();
            if (samples.recording && samples.lastSwap >= 0) {
                samples.intervals.push_back(static_cast<double>(now - samples.lastSwap) / 1e6);
                if (samples.syncStart >= 0) {
                    samples.work.push_back(static_cast<double>(now - samples.syncStart) / 1e6);
                }
            }
            samples.lastSwap = now;
        },
        Qt::DirectConnection);

    std::printf("glass blur: %s\n", GlassEffects::instance().blur() ? "on" : "off (flat)");
    double panelsOverVideo = 0;
    double videoAlone = 0;
    // `p95`, when given, receives the phase's interval p95.
    const auto phase = [&](bool moving, const char* name, auto next, double* p95 = nullptr) {
        view.rootObject()->setProperty("moving", moving);
        // One second to settle (first layers, shader loading), then record.
        QTimer::singleShot(1000, &view, [&samples, &view, seconds, moving, name, next, p95] {
            {
                QMutexLocker guard(&samples.lock);
                samples.intervals.clear();
                samples.work.clear();
                samples.recording = true;
            }
            Q_UNUSED(moving);
            QTimer::singleShot(seconds * 1000, &view, [&samples, name, next, p95] {
                std::vector<double> intervals;
                std::vector<double> work;
                {
                    QMutexLocker guard(&samples.lock);
                    samples.recording = false;
                    intervals.swap(samples.intervals);
                    work.swap(samples.work);
                }
                const double figure = print(name, intervals, work);
                if (p95) {
                    *p95 = figure;
                }
                next();
            });
        });
    };
    MediaPlayer player(
        MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = QStringLiteral("null")});
    const auto overVideo = [&] {
        const QString clip = testing_support::PlayerMediaFixtures::instance().video1080p(10);
        if (clip.isEmpty()) {
            std::fprintf(stderr, "no video could be generated\n");
            QGuiApplication::exit(1);
            return;
        }
        testing_support::runTask(player.setLoop(LoopMode::File));
        testing_support::runTask(player.open(clip));
        view.rootObject()->setProperty("player", QVariant::fromValue(&player));
        const auto alone = [&] {
            view.rootObject()->setProperty("videoAlone", true);
            phase(
                false, "floor: the video item alone",
                [&] {
                    std::printf("three panels over a video / the video alone, interval p95: "
                                "%.2f / %.2f ms = %.2fx (goal: at most 1.2x)\n",
                                panelsOverVideo, videoAlone,
                                videoAlone > 0 ? panelsOverVideo / videoAlone : 0.0);
                    QGuiApplication::quit();
                },
                &videoAlone);
        };
        phase(false, "three panels over a video", alone, &panelsOverVideo);
    };
    phase(false, "three panels, still page", [&] {
        phase(true, "three panels, moving page", [&] {
            view.rootObject()->setProperty("moving", false);
            overVideo();
        });
    });
    const int result = app.exec();
    view.rootObject()->setProperty("player", QVariant::fromValue<QObject*>(nullptr));
    return result;
}
