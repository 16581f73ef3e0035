/*
 * Turns calls on the frames channel into jobs for two background workers and brings their results
 * back to the UI thread as events. Arguments are checked before a job is queued, so a bad call is
 * answered at once. The jobs hold shared pointers and copied values instead of the host itself.
 * Finished replies arrive in event(), which answers the caller. stopWorker() ends this traffic in
 * a fixed order, and the destructor runs it as well.
 */
#include "host/frames_channel_host.h"

#include "app/platform/phone_channel_names.h"
#include "host/media_worker.h"
#include "host/platform/ffmpeg_frame_grabber.h"
#include "host/platform/ffmpeg_spectrum.h"
#include "host/platform/spectrum_cache.h"
#include "host/posted_reply.h"
#include "host/reply_poster.h"

#include <QStandardPaths>

using engine::EncodableValue;

namespace {

// Arguments that are not a map give null, which the callers treat like a missing key. The result
// points into the arguments, so jobs copy the text out instead of keeping the pointer.
const EncodableValue* argument(const EncodableValue& arguments, const QString& key) {
    const engine::EncodableMap* map = arguments.asMap();
    return map ? map->find(key) : nullptr;
}

QString defaultSpectrumFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/spectra");
}

} // namespace

FramesChannelHost::FramesChannelHost(engine::BinaryMessenger& messenger, QObject* parent)
    : FramesChannelHost(messenger, defaultSpectrumFolder(), parent) {}

// The poster is declared before both workers because they take it when built. The handler is
// installed last, in the body, so no call can meet a half-built host.
FramesChannelHost::FramesChannelHost(engine::BinaryMessenger& messenger, QString spectrumFolder,
                                     QObject* parent)
    : QObject(parent), channel_(messenger, phone_channels::frames),
      poster_(std::make_shared<ReplyPoster>(this)),
      grabber_(std::make_shared<FfmpegFrameGrabber>()),
      worker_(std::make_unique<MediaWorker>(poster_, MediaWorker::Order::OldestFirst)),
      spectra_(std::make_shared<SpectrumCache>(std::move(spectrumFolder))),
      spectrumWorker_(std::make_unique<MediaWorker>(poster_, MediaWorker::Order::NewestFirst)) {
    channel_.setMethodCallHandler([this](engine::MethodCall call, engine::MethodResult result) {
        handleMethodCall(std::move(call), std::move(result));
    });
}

FramesChannelHost::~FramesChannelHost() {
    channel_.setMethodCallHandler({});
    stopWorker(QDeadlineTimer(std::chrono::seconds(1)));
}

bool FramesChannelHost::stopWorker(QDeadlineTimer deadline) {
    // A repeated call returns true without repeating the outcome of the first, so only the first
    // result tells whether the threads ended.
    if (stopped_) {
        return true;
    }
    stopped_ = true;
    channel_.setMethodCallHandler({});
    // Both are asked to stop before either is waited for, so their running jobs wind down side by
    // side. The deadline is shared: if the first takes 700 ms of a second, about 300 ms remain for
    // the other.
    worker_->requestStop();
    spectrumWorker_->requestStop();
    const bool ended = worker_->finish(deadline);
    // Waited for in its own statement, so a first worker that misses the deadline does not skip
    // this wait.
    const bool spectrumEnded = spectrumWorker_->finish(deadline);
    poster_->close();
    return ended && spectrumEnded;
}

// Qt delivers events in the receiver's thread, which is how a worker's result gets answered on the
// UI thread. The type check is what makes the cast below valid.
bool FramesChannelHost::event(QEvent* event) {
    if (event->type() != PostedReply::eventType()) {
        return QObject::event(event);
    }
    auto* done = static_cast<PostedReply*>(event);
    done->reply.success(done->value);
    return true;
}

// Each path either answers the result on the spot or moves it into a job, never both.
void FramesChannelHost::handleMethodCall(engine::MethodCall call, engine::MethodResult result) {
    if (call.method == phone_channels::frameAtMethod) {
        const EncodableValue* path = argument(call.arguments, phone_channels::framePathArgument);
        const EncodableValue* position =
            argument(call.arguments, phone_channels::framePositionArgument);
        const EncodableValue* width = argument(call.arguments, phone_channels::frameWidthArgument);
        const QString* text = path ? path->asString() : nullptr;
        const std::optional<std::int64_t> at = position ? position->asInteger() : std::nullopt;
        const std::optional<std::int64_t> wide = width ? width->asInteger() : std::nullopt;
        // Missing arguments and wrong types have both become null or nullopt by now, so one test
        // covers them. Position 0 is the start and is accepted; width 0 is refused.
        if (!text || !at || !wide || *at < 0 || *wide <= 0) {
            result.error(QStringLiteral("bad-arguments"),
                         QStringLiteral("frameAt needs a path, a position and a width"));
            return;
        }
        // The width is limited while still 64 bits wide, then narrowed: 5000000000 becomes
        // kMaxWidth, where a plain cast to int would give 705032704.
        worker_->post({[grabber = grabber_, file = *text, at = *at,
                        wide = int(std::min<std::int64_t>(*wide, FfmpegFrameGrabber::kMaxWidth))](
                           std::stop_token stop) -> EncodableValue {
                           QByteArray jpeg =
                               grabber->jpeg(file, std::chrono::milliseconds(at), wide, stop);
                           // No image is answered as null, not as an empty byte array.
                           if (jpeg.isEmpty()) {
                               return {};
                           }
                           return jpeg;
                       },
                       std::move(result)});
    } else if (call.method == phone_channels::frameReleaseMethod) {
        // The grabber is used only inside this worker's jobs, so a release cannot close the file
        // while a frame is being read from it.
        worker_->post({[grabber = grabber_](std::stop_token) -> EncodableValue {
                           grabber->release();
                           return {};
                       },
                       std::move(result)});
    } else if (call.method == phone_channels::audioSpectrumMethod) {
        answerSpectrum(call.arguments, std::move(result));
    } else {
        result.notImplemented();
    }
}

void FramesChannelHost::answerSpectrum(const EncodableValue& arguments,
                                       engine::MethodResult result) {
    const EncodableValue* path = argument(arguments, phone_channels::pathKey);
    const QString* text = path ? path->asString() : nullptr;
    if (!text) {
        result.error(QStringLiteral("bad-arguments"), QStringLiteral("audioSpectrum needs a path"));
        return;
    }
    // Only a local file has a spectrum; a stream's address answers null at once.
    if (!text->startsWith(QLatin1Char('/'))) {
        // Only a leading slash counts, so a relative path such as "music/a.flac" is answered with
        // null too.
        result.success(EncodableValue());
        return;
    }
    spectrumWorker_->post(
        {[cache = spectra_, file = *text](std::stop_token stop) -> EncodableValue {
             // Looked up inside the job, which keeps the file access off the UI thread. A second
             // request for the same song, queued while the first is computed, also finds the
             // stored result here.
             if (std::optional<QByteArray> kept = cache->find(file)) {
                 return *kept;
             }
             QByteArray bytes = FfmpegSpectrum::compute(file, stop);
             // An empty result is not stored, so a later request for the file tries the decode
             // again.
             if (bytes.isEmpty()) {
                 return {};
             }
             cache->store(file, bytes);
             return bytes;
         },
         std::move(result)});
}
