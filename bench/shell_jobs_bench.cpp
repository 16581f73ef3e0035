// Shell jobs against the command-line tools a Linux desktop would otherwise call, side by side
// on the same generated files of the common video containers: probe files per second (in
// batches of 64, as the library scan asks) against sequential ffprobe runs, and thumbnail
// latency per file at 400 x 225 against ffmpegthumbnailer. Each side also counts the files it
// answered, so a container one of them cannot read shows.
//
// Usage: shell_jobs_bench [--files N] (default 1000). Needs ffmpeg, ffprobe, ffmpegthumbnailer.
#include "host/platform/ffmpeg_thumbnailer.h"
#include "host/platform/system_shell_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Starts the program and blocks until it ends. True needs all three: it finished within 120 s, it
// did not crash, and it returned 0. A program that is not installed never starts, so the wait
// fails and the result is false as well. Both output channels are merged and never read here, so
// callers learn only success or failure, and a caller that times this call also times the process
// start.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Renders one synthetic clip with ffmpeg and returns its path, or an empty string when ffmpeg
// fails, which main looks for once all the clips have been tried. The source is a lavfi filter
// description instead of an input file. No output format is given, so ffmpeg picks the container
// from the extension in the name.
QString makeClip(const QString& folder, const QString& name, const QString& source,
                 const QStringList& options) {
    const QString path = QDir(folder).filePath(name);
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"),        QStringLiteral("-y"),
                          QStringLiteral("-f"),           QStringLiteral("lavfi"),
                          QStringLiteral("-i"),           source};
    // The options have to stand between the input and the output path: there ffmpeg applies them
    // to the output, as encoder settings and, with -t, as a limit on its length.
    arguments << options << path;
    return run(QStringLiteral("ffmpeg"), arguments) ? path : QString();
}

// Rounds to the nearest rank without interpolating, so the result is a time that was really
// measured. For 1000 values, p = 0.95 gives 0.95 * 999 + 0.5 = 949.55, so index 949 of the sorted
// list; p = 0.5 gives index 500. The vector is taken by value because sorting must not reorder the
// caller's samples.
double percentile(std::vector<double> values, double p) {
    // This has to come first: on an empty vector, size() - 1 below would wrap round to a huge
    // index.
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int count = 1000;
    const QStringList args = application.arguments();
    // A trailing --files with no number after it is ignored and the default stays.
    if (const qsizetype at = args.indexOf(QStringLiteral("--files"));
        at >= 0 && at + 1 < args.size()) {
        // toInt gives 0 for text that is not a number, so "--files abc" runs with one file, as do
        // zero and negative counts.
        count = std::max(1, args.at(at + 1).toInt());
    }

    // Holds the base clips, their copies and the written thumbnail, and removes them all when main
    // returns, on the error path too.
    QTemporaryDir folder;
    const QString x264 = QStringLiteral("libx264");
    // The -g 50 allows at most 50 frames from one keyframe to the next: 2 s at 25 frames per
    // second, about 1.7 s at 30.
    const QStringList h264{QStringLiteral("-c:v"),     x264,
                           QStringLiteral("-preset"),  QStringLiteral("veryfast"),
                           QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                           QStringLiteral("-g"),       QStringLiteral("50")};
    // For the mandelbrot sources, which carry no duration of their own and would otherwise keep
    // ffmpeg encoding until run gives up. The other sources end by their own duration=6.
    const QStringList seconds{QStringLiteral("-t"), QStringLiteral("6")};
    // The containers a video folder holds, H.264 in the common ones and the codecs of older
    // files in the others; MPEG program streams and FLV make their streams only while reading.
    const QStringList bases = {
        makeClip(folder.path(), QStringLiteral("base-1080.mp4"),
                 QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=6"), h264),
        makeClip(folder.path(), QStringLiteral("base-720.mkv"),
                 QStringLiteral("testsrc2=size=1280x720:rate=30:duration=6"), h264),
        makeClip(folder.path(), QStringLiteral("base-720.ts"),
                 QStringLiteral("testsrc2=size=1280x720:rate=25:duration=6"), h264),
        makeClip(folder.path(), QStringLiteral("base-576.mpg"),
                 QStringLiteral("mandelbrot=size=720x576:rate=25"),
                 QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg2video"),
                             QStringLiteral("-b:v"), QStringLiteral("4M")} +
                     seconds),
        makeClip(folder.path(), QStringLiteral("base-480.flv"),
                 QStringLiteral("smptebars=size=854x480:rate=24:duration=6"),
                 {QStringLiteral("-c:v"), QStringLiteral("flv"), QStringLiteral("-b:v"),
                  QStringLiteral("2M")}),
        makeClip(folder.path(), QStringLiteral("base-480.avi"),
                 QStringLiteral("testsrc2=size=854x480:rate=25:duration=6"),
                 {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-b:v"),
                  QStringLiteral("2M")}),
        makeClip(folder.path(), QStringLiteral("base-720.webm"),
                 QStringLiteral("testsrc2=size=1280x720:rate=30:duration=6"),
                 {QStringLiteral("-c:v"), QStringLiteral("libvpx"), QStringLiteral("-deadline"),
                  QStringLiteral("realtime"), QStringLiteral("-b:v"), QStringLiteral("2M")}),
        makeClip(folder.path(), QStringLiteral("base-576.mp4"),
                 QStringLiteral("mandelbrot=size=720x576:rate=25"), h264 + seconds),
    };
    // One failed clip is enough to stop, since the copies below go through the whole list in turn.
    if (bases.contains(QString())) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // The eight bases take turns: file 9 is a copy of base 1 and becomes clip-9.mkv. With 1000
        // files each base is copied 125 times; with fewer than eight, only the first bases are
        // used.
        const QString& base = bases.at(i % bases.size());
        const QString copy =
            QDir(folder.path())
                .filePath(QStringLiteral("clip-%1.%2").arg(i).arg(QFileInfo(base).suffix()));
        QFile::copy(base, copy);
        files.append(copy);
    }
    std::printf("%d generated clips of 6 s, in turn: 1080p H.264 MP4, 720p H.264 MKV and TS, 576p "
                "MPEG-2 MPG, 480p FLV, 480p MPEG-4 AVI, 720p VP8 WebM, 576p H.264 MP4\n\n",
                count);

    // Probe: ours in batches of 64 (one "probe" call each), then ffprobe once per file.
    SystemShellServices shell;
    QElapsedTimer clock;
    clock.start();
    int probed = 0;
    // mid() cuts the last batch short where needed: 1000 files make 15 batches of 64 and one of
    // 40.
    for (qsizetype at = 0; at < files.size(); at += 64) {
        for (const auto& result : shell.probe(files.mid(at, 64), {})) {
            // A file counts as answered when its result holds a value; for ffprobe below, when the
            // process exits with 0.
            probed += result.has_value() ? 1 : 0;
        }
    }
    const double oursSeconds = double(clock.nsecsElapsed()) / 1e9;
    clock.restart();
    int ffprobed = 0;
    // One process per file, each finished before the next starts, so the total includes 'count'
    // process starts.
    for (const QString& file : files) {
        ffprobed += run(QStringLiteral("ffprobe"),
                        {QStringLiteral("-v"), QStringLiteral("quiet"),
                         QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                         QStringLiteral("-of"), QStringLiteral("json"), file})
                        ? 1
                        : 0;
    }
    const double ffprobeSeconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("probe               files/s   ok     total s\n");
    // The rate divides by all the files, not only the answered ones: 1000 files in 2 s print 500
    // whatever the ok column says.
    std::printf("  shell jobs        %8.0f  %5d  %7.2f\n", count / oursSeconds, probed,
                oursSeconds);
    std::printf("  ffprobe           %8.0f  %5d  %7.2f\n", count / ffprobeSeconds, ffprobed,
                ffprobeSeconds);
    std::printf("  speed-up          %8.1fx (goal 20x)\n\n", ffprobeSeconds / oursSeconds);

    // Thumbnails at 400 x 225, one file at a time.
    std::vector<double> ours;
    std::vector<double> theirs;
    int made = 0;
    for (const QString& file : files) {
        // Restarted for each file, because percentiles need single latencies where the probe
        // needed only a total. A file without a picture still adds its time to the samples.
        clock.restart();
        made += FfmpegThumbnailer::jpeg(file, 400, 225, {}).isEmpty() ? 0 : 1;
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // Every ffmpegthumbnailer run writes to this same path, so the folder never holds more than
    // one of its pictures.
    const QString out = folder.filePath(QStringLiteral("thumb.jpg"));
    int thumbnailed = 0;
    for (const QString& file : files) {
        clock.restart();
        thumbnailed +=
            run(QStringLiteral("ffmpegthumbnailer"),
                {QStringLiteral("-i"), file, QStringLiteral("-o"), out, QStringLiteral("-s"),
                 QStringLiteral("400"), QStringLiteral("-q"), QStringLiteral("8")})
                ? 1
                : 0;
        theirs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("thumbnail 400x225   p50 ms   p95 ms   ok\n");
    std::printf("  shell jobs        %7.1f  %7.1f  %5d\n", percentile(ours, 0.5),
                percentile(ours, 0.95), made);
    std::printf("  ffmpegthumbnailer %7.1f  %7.1f  %5d\n", percentile(theirs, 0.5),
                percentile(theirs, 0.95), thumbnailed);
    // Ratio of the two medians; the tiny lower bound keeps the division from being by zero.
    std::printf("  speed-up (p50)    %7.1fx (goal 3x)\n",
                percentile(theirs, 0.5) / std::max(percentile(ours, 0.5), 1e-9));
    // The goals are only printed and do not affect the exit code.
    return 0;
}
