// Seek-preview frames over a 1080p H.264 file with a keyframe every 2 s (two minutes, so
// one-second buckets that mostly lie between keyframes): a drag across the file asks the
// player's SeekPreviewController for each position, and each request of a bucket not yet held
// is timed to the frame it shows. The frames come from the host's frames channel (its own worker
// and FFmpeg frame grabber, the file kept open) over the same in-process messenger as in the
// program. Beside it, the same frame made by the host's thumbnail job (FfmpegThumbnailer, which
// opens the file for each picture), in the same run.
// Prints p50 and p95 in milliseconds. Goals: p95 within 50 ms, and within 1.5x the thumbnail job.
#include "app/player/frame_service.h"
#include "app/player/seek_preview_controller.h"
#include "bench/bench_figures.h"
#include "engine/local_messenger_pair.h"
#include "host/frames_channel_host.h"
#include "host/platform/ffmpeg_thumbnailer.h"
#include "tests/support/player_media_fixtures.h"
#include "tests/support/run_task.h"

#include <QGuiApplication>

#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kDuration = 120s;
// The drag moves 700 ms a step: most steps reach a new bucket, some stay in the one before.
constexpr std::chrono::milliseconds kDragStep = 700ms;

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString file = testing_support::PlayerMediaFixtures::instance().video1080p(
        int(std::chrono::duration_cast<std::chrono::seconds>(kDuration).count()));
    if (file.isEmpty()) {
        std::fprintf(stderr, "the fixture could not be made (is ffmpeg installed?)\n");
        return 1;
    }

    engine::LocalMessengerPair messengers;
    FramesChannelHost host(messengers.host());
    FrameService::useMessenger(&messengers.app());

    std::vector<double> previews;
    std::vector<double> thumbnails;
    {
        SeekPreviewController controller;
        controller.setMedia(file, kDuration);
        for (std::chrono::milliseconds at{0}; at < kDuration - 1s; at += kDragStep) {
            const qint64 bucket = at.count() / controller.step().count();
            if (controller.cachedBuckets().contains(bucket)) {
                controller.request(at);
                continue;
            }
            bool shown = false;
            const auto changed = QObject::connect(&controller, &SeekPreviewController::frameChanged,
                                                  [&] { shown = true; });
            QElapsedTimer clock;
            clock.start();
            controller.request(at);
            if (!testing_support::waitUntil([&] { return shown; }, 5s)) {
                std::fprintf(stderr, "no frame at %lld ms\n", static_cast<long long>(at.count()));
                return 1;
            }
            previews.push_back(bench::elapsedMs(clock));
            QObject::disconnect(changed);

            // The same frame through the thumbnail job.
            const std::chrono::milliseconds framed{bucket * controller.step().count()};
            clock.restart();
            const QByteArray jpeg =
                FfmpegThumbnailer::jpeg(file, FrameService::kFrameWidth, 1080, {}, framed);
            thumbnails.push_back(bench::elapsedMs(clock));
            if (jpeg.isEmpty()) {
                std::fprintf(stderr, "the thumbnail job made no frame at %lld ms\n",
                             static_cast<long long>(framed.count()));
            }
        }
        controller.dispose();
    }
    FrameService::useMessenger(nullptr);

    const bench::Figures preview = bench::figures(previews);
    const bench::Figures thumbnail = bench::figures(thumbnails);
    std::printf("seek previews over a 1080p H.264 file, keyframe every 2 s, %zu new buckets, "
                "milliseconds\n",
                previews.size());
    std::printf("%-40s %10s %10s\n", "measure", "p50", "p95");
    std::printf("%-40s %10.1f %10.1f\n", "request to frame shown", preview.p50, preview.p95);
    std::printf("%-40s %10.1f %10.1f\n", "the same frame by the thumbnail job", thumbnail.p50,
                thumbnail.p95);
    std::printf("goals: p95 within 50 ms and within 1.5x the thumbnail job (%.2fx)\n",
                thumbnail.p95 > 0 ? preview.p95 / thumbnail.p95 : 0.0);
    return 0;
}
