// The music deck at 440 px while it plays with a spectrum, and after a pause.
// 1. Its work per frame, timed alone: one tick (the 96 bars and the pulse from the spectrum) and
//    the ring's repaint into a 440 px image (the record and the backdrop do not repaint per
//    frame: the record turns and pulses on the GPU). Goal: p95 within 2 ms.
// 2. In a real window (run under xvfb-run): the process's CPU time per displayed frame while
//    playing (the whole program, renderer included, for reference), and the frames the deck draws
//    in the first and in the second second after a pause. Goal: none after the first second.

#include "app/media/audio_spectrum.h"
#include "app/music/deck/music_deck_state.h"
#include "app/music/deck/music_wave_ring.h"
#include "bench/bench_figures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kSide = 440;
constexpr int kFrames = 2000;

// 32 bands every 40 ms for four minutes, with a hump that moves.
AudioSpectrum benchSpectrum() {
    QByteArray bytes = QByteArray::fromHex("00009c40") + char(32);
    for (int frame = 0; frame < 6000; ++frame) {
        for (int band = 0; band < 32; ++band) {
            const double hump = std::exp(-std::pow((band - (frame % 32)) / 5.0, 2.0));
            bytes.append(char(int(40 + 215 * hump)));
        }
    }
    return *AudioSpectrum::parse(bytes);
}

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void waitMs(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const AudioSpectrum spectrum = benchSpectrum();

    // 1. The deck's own work per frame.
    {
        MusicDeckState state;
        state.setSize(QSizeF(kSide, kSide));
        state.setSongId(QStringLiteral("bench-song"));
        state.setSpectrum(QVariant::fromValue(spectrum));
        state.setPlaying(true);
        MusicWaveRing ring;
        ring.setSize(QSizeF(kSide, kSide));
        ring.setDeck(&state);
        ring.setColor(QColor(0xF0, 0x62, 0x92));
        QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> samples;
        std::vector<double> ticks;
        samples.reserve(kFrames);
        ticks.reserve(kFrames);
        double position = 0.0;
        QJSEngine engine;
        state.setPosition(engine.evaluate(QStringLiteral("(function () { return pos; })")));
        for (int frame = 0; frame < kFrames; ++frame) {
            position += 1000.0 / 60.0;
            engine.globalObject().setProperty(QStringLiteral("pos"), position);
            ring.setProgress(position / 240000.0);
            QElapsedTimer clock;
            clock.start();
            state.tick(1.0 / 60.0);
            ticks.push_back(bench::elapsedMs(clock));
            image.fill(Qt::transparent);
            QPainter painter(&image);
            ring.paint(&painter);
            painter.end();
            samples.push_back(bench::elapsedMs(clock));
        }
        const bench::Figures figures = bench::figures(samples);
        std::printf("deck work per frame at %d px (goal p95 <= 2 ms): p50 %.3f ms  p95 %.3f ms  "
                    "worst %.3f ms\n",
                    kSide, figures.p50, figures.p95, figures.worst);
        const bench::Figures tickFigures = bench::figures(ticks);
        std::printf("  of which the tick: p50 %.3f ms  p95 %.3f ms\n", tickFigures.p50,
                    tickFigures.p95);
    }

    // 2. In a window.
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setInitialProperties({{QStringLiteral("spectrum"), QVariant::fromValue(spectrum)}});
    view.setSource(QUrl(QStringLiteral("qrc:/deck_bench/DeckBench.qml")));
    if (view.status() != QQuickView::Ready) {
        std::fprintf(stderr, "the deck did not load\n");
        return 1;
    }
    view.show();
    QQuickItem* root = view.rootObject();
    auto* state = root->findChild<MusicDeckState*>();
    if (!state) {
        std::fprintf(stderr, "no deck state\n");
        return 1;
    }
    root->setProperty("playing", true);
    waitMs(1000);
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { ++frames; });
    const double cpuStart = processCpuMs();
    const int deckStart = state->frame();
    waitMs(3000);
    const double cpu = processCpuMs() - cpuStart;
    std::printf("window, playing: %d frames shown, %d deck ticks, process CPU %.2f ms a frame\n",
                frames, state->frame() - deckStart, frames > 0 ? cpu / frames : 0.0);

    root->setProperty("playing", false);
    const int atPause = state->frame();
    waitMs(1000);
    const int afterFirst = state->frame();
    waitMs(1000);
    const int afterSecond = state->frame();
    std::printf("after a pause: %d deck frames in the first second, %d in the second (goal 0)\n",
                afterFirst - atPause, afterSecond - afterFirst);
    return afterSecond == afterFirst ? 0 : 2;
}
