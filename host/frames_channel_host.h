#pragma once

// The host's side of the "vexalune/frames" channel: the seek-preview frames of a local video
// ("frameAt" with its path, position in milliseconds and width: JPEG bytes, or null) and
// "release" (the file kept open is closed). Both run in the order they came on one worker of their
// own (the player keeps one frame request out at a time), so a release is never overtaken.
// "audioSpectrum" with a song's path answers its spectrum bytes (or null for a stream or a file
// without decodable audio) from a second worker, newest request first, so a long decode never
// holds up the previews; spectra are kept in the cache folder, and a second play reads them back.
//
// Owns the channel's handler, the workers, the frame grabber and the spectrum cache. UI thread
// only.

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QDeadlineTimer>
#include <QObject>

#include <memory>

class FfmpegFrameGrabber;
class MediaWorker;
class ReplyPoster;
class SpectrumCache;

class FramesChannelHost : public QObject {
    Q_OBJECT
public:
    // Installs the handler and starts the worker; throws std::system_error when the thread
    // cannot be started.
    explicit FramesChannelHost(engine::BinaryMessenger& messenger, QObject* parent = nullptr);
    // The same with the spectra kept in the given folder.
    FramesChannelHost(engine::BinaryMessenger& messenger, QString spectrumFolder,
                      QObject* parent = nullptr);
    ~FramesChannelHost() override;

    // Stops the workers: their queued calls are dropped unanswered, the running ones are waited
    // for until the deadline. True when the threads ended; later calls are no-ops.
    bool stopWorker(QDeadlineTimer deadline);

protected:
    bool event(QEvent* event) override;

private:
    void handleMethodCall(engine::MethodCall call, engine::MethodResult result);
    void answerSpectrum(const engine::EncodableValue& arguments, engine::MethodResult result);

    engine::MethodChannel channel_;
    std::shared_ptr<ReplyPoster> poster_;
    std::shared_ptr<FfmpegFrameGrabber> grabber_;
    std::unique_ptr<MediaWorker> worker_;
    std::shared_ptr<SpectrumCache> spectra_;
    std::unique_ptr<MediaWorker> spectrumWorker_;
    bool stopped_ = false;
};
