#include "host/platform/ffmpeg_frame_grabber.h"

#include "host/platform/ffmpeg_handles.h"
#include "host/platform/ffmpeg_input.h"
#include "host/platform/ffmpeg_picture.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <span>

#include <sys/stat.h>

namespace {

// Packets of the stream read for one frame before giving up.
constexpr int kMaxPackets = 600;
constexpr int kDecoderThreads = 4;

// What tells the same file from a new one at the same path.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    struct stat info {};
    if (local.isEmpty() || ::stat(local.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

} // namespace

struct FfmpegFrameGrabber::OpenFile {
    QString path;
    FileIdentity identity;
    std::unique_ptr<FfmpegInput> input;
    int stream = -1;
    AvCodecContextPtr decoder;
    // The timestamp of the frame shown last; the decoder stands just after it.
    std::optional<int64_t> decodedTo;
};

namespace {

// The timestamp of the keyframe at or before the target that the file's index knows, or none.
std::optional<int64_t> keyframeBefore(AVStream* stream, int64_t target) {
    const AVIndexEntry* entry =
        avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return entry->timestamp;
}

} // namespace

FfmpegFrameGrabber::FfmpegFrameGrabber() = default;
FfmpegFrameGrabber::~FfmpegFrameGrabber() = default;

void FfmpegFrameGrabber::release() {
    open_.reset();
}

QByteArray FfmpegFrameGrabber::jpeg(const QString& path, std::chrono::milliseconds position,
                                    int width, std::stop_token stop) {
    if (width <= 0 || position.count() < 0) {
        return {};
    }
    // A file that went or changed since it was opened is not read through the old handle.
    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity) {
        release();
        return {};
    }
    if (!open_ || open_->path != path || !(open_->identity == *identity)) {
        release();
        auto file = std::make_unique<OpenFile>();
        file->path = path;
        file->identity = *identity;
        file->input = FfmpegInput::open(path, kTimeLimit, stop);
        if (!file->input) {
            return {};
        }
        file->stream = file->input->findVideoStream();
        if (file->stream < 0) {
            return {};
        }
        AVStream* stream = file->input->context()->streams[file->stream];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        file->decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!file->decoder ||
            avcodec_parameters_to_context(file->decoder.get(), stream->codecpar) < 0) {
            return {};
        }
        // Decoding on to the position runs through up to a keyframe interval of frames: frame
        // threads decode several at once (holding back only a few at the start).
        file->decoder->thread_count = kDecoderThreads;
        file->decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        // A picture 320 wide does not show what the deblocking filter and the exact decoding
        // of the last bits would change; leaving them out decodes faster.
        file->decoder->skip_loop_filter = AVDISCARD_ALL;
        file->decoder->flags2 |= AV_CODEC_FLAG2_FAST;
        if (avcodec_open2(file->decoder.get(), codec, nullptr) < 0) {
            return {};
        }
        AVFormatContext* format = file->input->context();
        for (AVStream* other : std::span(format->streams, format->nb_streams)) {
            other->discard = other == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        open_ = std::move(file);
    } else {
        open_->input->restart(kTimeLimit, stop);
    }

    FfmpegInput& input = *open_->input;
    AVFormatContext* format = input.context();
    AVStream* stream = format->streams[open_->stream];
    AVCodecContext* decoder = open_->decoder.get();
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target =
        start + av_rescale_q(position.count(), AVRational{1, 1000}, stream->time_base);
    // A drag forward asks for positions a little apart: when no keyframe lies between the frame
    // decoded last and the target, decoding simply goes on from there.
    const std::optional<int64_t> keyframe = keyframeBefore(stream, target);
    const bool goOn = open_->decodedTo && *open_->decodedTo < target && keyframe &&
                      *keyframe <= *open_->decodedTo;
    open_->decodedTo.reset();
    if (!goOn) {
        if (av_seek_frame(format, open_->stream, target, AVSEEK_FLAG_BACKWARD) < 0) {
            release();
            return {};
        }
        avcodec_flush_buffers(decoder);
    }
    // The frames before the target are never shown: those no other frame needs are skipped.
    decoder->skip_frame = AVDISCARD_NONREF;

    AvPacketPtr packet(av_packet_alloc());
    AvFramePtr frame(av_frame_alloc());
    AvFramePtr shown(av_frame_alloc());
    if (!packet || !frame || !shown) {
        return {};
    }
    bool haveFrame = false;
    bool draining = false;
    bool nextInterval = false;
    for (int read = 0; read < kMaxPackets && !input.expired();) {
        const int received = avcodec_receive_frame(decoder, frame.get());
        if (received >= 0) {
            const int64_t at = frame->best_effort_timestamp;
            av_frame_unref(shown.get());
            av_frame_move_ref(shown.get(), frame.get());
            haveFrame = true;
            // At the position, or past it when the seek landed after it (the first keyframe).
            if (at == AV_NOPTS_VALUE || at >= target) {
                break;
            }
            continue;
        }
        if (received != AVERROR(EAGAIN) || draining || nextInterval) {
            break;
        }
        if (av_read_frame(format, packet.get()) < 0) {
            draining = true;
            avcodec_send_packet(decoder, nullptr);
            continue;
        }
        if (packet->stream_index == open_->stream) {
            // The next keyframe ends the interval: the position lies beyond it only when the seek
            // fell short, and then the last frame before it is near enough.
            if (haveFrame && (packet->flags & AV_PKT_FLAG_KEY) != 0) {
                nextInterval = true;
            } else {
                ++read;
                avcodec_send_packet(decoder, packet.get());
            }
        }
        av_packet_unref(packet.get());
    }
    if (input.expired()) {
        // An interrupted read leaves the demuxer in no known state.
        release();
        return {};
    }
    decoder->skip_frame = AVDISCARD_DEFAULT;
    if (!haveFrame) {
        return {};
    }
    if (!draining && !nextInterval && shown->best_effort_timestamp != AV_NOPTS_VALUE) {
        open_->decodedTo = shown->best_effort_timestamp;
    }
    const QSize box(std::min(width, kMaxWidth), kMaxWidth * 4);
    const QImage picture = ffmpeg_picture::uprightImage(format, open_->stream, *shown, box);
    if (picture.isNull()) {
        return {};
    }
    return ffmpeg_picture::encodeJpeg(picture, kJpegQuality);
}
