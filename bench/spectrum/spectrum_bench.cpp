// A song's spectrum: a 4-minute 44.1 kHz stereo MP3 (a sweep under noise, made by ffmpeg) to its
// spectrum bytes, cold (decode, analysis and the cache entry written) and from the cache (the
// entry read back and checked), beside `ffmpeg -i f -f null -` decoding the same file in the
// same run. Prints p50 and p95 in milliseconds. Goals: cold within 300 ms, from the cache within
// 5 ms, cold within 1.3x the ffmpeg decode.

#include "bench/bench_figures.h"
#include "host/platform/ffmpeg_spectrum.h"
#include "host/platform/spectrum_cache.h"
#include "tests/support/media_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// A cold run decodes the whole song and also starts an ffmpeg process, while a cache run is a
// single lookup, hence the tenfold difference in count.
constexpr int kColdRuns = 5;
constexpr int kCacheRuns = 50;

void print(const char* what, const bench::Figures& figures) {
    std::printf("%-34s p50 %8.2f ms   p95 %8.2f ms   worst %8.2f ms\n", what, figures.p50,
                figures.p95, figures.worst);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // The phase (60 + 20t) * t makes the tone rise by 40 Hz each second, from 60 Hz to 9660 Hz at
    // the end of the 240 s. The tone peaks at 0.4 and the noise at 0.05, so the sum stays below
    // full scale. The expression describes one channel; -ac 2 makes it stereo.
    const QString song = testing_support::MediaFixtures(folder.path())
                             .make(QStringLiteral("song.mp3"),
                                   {QStringLiteral("-f"), QStringLiteral("lavfi"),
                                    QStringLiteral("-i"),
                                    QStringLiteral("aevalsrc=0.4*sin(2*PI*(60+t*20)*t)+0.1*"
                                                   "(random(0)-0.5):s=44100:d=240"),
                                    QStringLiteral("-ac"), QStringLiteral("2"),
                                    QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                    QStringLiteral("-b:a"), QStringLiteral("192k")});
    if (song.isEmpty()) {
        std::fprintf(stderr, "the fixture could not be made (is ffmpeg installed?)\n");
        return 1;
    }

    std::vector<double> cold;
    std::vector<double> cached;
    std::vector<double> ffmpeg;
    qsizetype bytes = 0;
    for (int run = 0; run < kColdRuns; ++run) {
        // Each run gets a folder of its own, so no run finds an entry left by an earlier one. The
        // first, cache0, is read again below.
        const SpectrumCache cache(folder.filePath(QStringLiteral("cache%1").arg(run)));
        QElapsedTimer clock;
        clock.start();
        const QByteArray spectrum = FfmpegSpectrum::compute(song, {});
        cache.store(song, spectrum);
        // Taken after store(), so the sample covers writing the entry too; the check for an empty
        // spectrum stays outside it.
        cold.push_back(bench::elapsedMs(clock));
        bytes = spectrum.size();
        if (spectrum.isEmpty()) {
            std::fprintf(stderr, "no spectrum was made\n");
            return 1;
        }

        QProcess process;
        // ffmpeg runs once after each cold run instead of in a block of its own, so a slow change
        // in the machine's load touches both sides. The time includes starting the process.
        clock.restart();
        process.start(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                       QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
                       song, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        // The wait also fails if ffmpeg cannot be started or takes over 60 s; the exit code is
        // looked at only once it has finished.
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
        ffmpeg.push_back(bench::elapsedMs(clock));
    }
    // A new object over the first run's folder, so the lookups depend on what that run left there
    // and not on the object that stored it.
    const SpectrumCache cache(folder.filePath(QStringLiteral("cache0")));
    for (int run = 0; run < kCacheRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const auto kept = cache.find(song);
        cached.push_back(bench::elapsedMs(clock));
        // A miss ends the benchmark, so the printed cache figures come from hits only.
        if (!kept) {
            std::fprintf(stderr, "the cache missed\n");
            return 1;
        }
    }

    std::printf("4-minute 44.1 kHz MP3 -> %lld spectrum bytes\n", static_cast<long long>(bytes));
    const bench::Figures coldFigures = bench::figures(cold);
    const bench::Figures ffmpegFigures = bench::figures(ffmpeg);
    print("spectrum, cold (goal <= 300)", coldFigures);
    print("spectrum, from the cache (goal <= 5)", bench::figures(cached));
    print("ffmpeg -i f -f null -", ffmpegFigures);
    // Compares medians: 260 ms cold against 200 ms for ffmpeg prints 1.30x. A zero ffmpeg median
    // prints 0.00x instead of dividing by it.
    std::printf("cold / ffmpeg decode (p50): %.2fx (goal <= 1.3x)\n",
                ffmpegFigures.p50 > 0 ? coldFigures.p50 / ffmpegFigures.p50 : 0.0);
    return 0;
}
