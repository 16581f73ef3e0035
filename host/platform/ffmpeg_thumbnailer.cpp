/*
 * Opens the file once, picks one stream and turns it into a JPEG. A video stream wins over a
 * cover: the cover is tried only when findVideoStream() gives a negative index, so a video whose
 * frame cannot be decoded ends in empty bytes. Video runs through seek, decode and upright
 * conversion; a cover is already a whole encoded image and is only decoded and scaled. A failed
 * step hands back a null frame or image, which jpeg() turns into empty bytes.
 */
#include "host/platform/ffmpeg_thumbnailer.h"

#include "host/platform/ffmpeg_input.h"
#include "host/platform/ffmpeg_picture.h"

#include <QImage>

#include <algorithm>
#include <optional>
#include <span>

namespace {

// Packets read after the seek before giving up on getting a frame.
constexpr int kMaxPackets = 2000;

QImage coverPicture(const FfmpegInput& input, int index, QSize box) {
    const AVPacket& picture = input.context()->streams[index]->attached_pic;
    QImage image =
        QImage::fromData(QByteArrayView(reinterpret_cast<const char*>(picture.data), picture.size));
    if (image.isNull()) {
        return {};
    }
    // fitInside() has already kept the aspect, so the scaling takes that size exactly.
    return image.scaled(FfmpegThumbnailer::fitInside(image.size(), box), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

AvFramePtr decodeOneFrame(FfmpegInput& input, int index,
                          std::optional<std::chrono::milliseconds> at) {
    AVFormatContext* format = input.context();
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        return nullptr;
    }
    AvCodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        return nullptr;
    }
    // One frame is wanted: frame threads would only delay it.
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    // Packets of the other streams are dropped inside the demuxer where it can, which saves
    // reading them; the index check in the loop below covers those that still arrive.
    for (AVStream* other : std::span(format->streams, format->nb_streams)) {
        other->discard = other == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }

    // About a tenth in (past black openings and title cards), at most 30 s; or the keyframe at or
    // before the asked position.
    if (at || (format->duration != AV_NOPTS_VALUE && format->duration > 0)) {
        // In microseconds: a 100 s clip aims at 10 s, a 20 min film at 30 s instead of 120 s, and
        // an asked 1500 ms becomes 1,500,000.
        const int64_t target = at ? int64_t(at->count()) * (AV_TIME_BASE / 1000)
                                  : std::min<int64_t>(format->duration / 10, 30 * AV_TIME_BASE);
        // Stream timestamps need not begin at zero, so the target counts from the file's own
        // start.
        const int64_t start = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
        const int64_t timestamp =
            av_rescale_q(start + target, AVRational{1, AV_TIME_BASE}, stream->time_base);
        // When the seek fails, go back to the beginning, so that an early frame is still found.
        if (av_seek_frame(format, index, timestamp, AVSEEK_FLAG_BACKWARD) < 0) {
            av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
        }
    }

    AvPacketPtr packet(av_packet_alloc());
    AvFramePtr frame(av_frame_alloc());
    if (!packet || !frame) {
        return nullptr;
    }
    bool draining = false;
    // Receiving comes before sending: EAGAIN means the decoder wants input, so a packet is read
    // only then. The packet limit counts this stream alone; a long run of other packets is bounded
    // by the time limit.
    for (int read = 0; read < kMaxPackets && !input.expired();) {
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received >= 0) {
            return frame;
        }
        if (received != AVERROR(EAGAIN) || draining) {
            return nullptr;
        }
        const int got = av_read_frame(format, packet.get());
        if (got < 0) {
            draining = true;
            // A null packet starts the drain, which releases frames the decoder still holds back
            // for reordering; without it a very short stream could give none.
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index == index) {
            ++read;
            avcodec_send_packet(decoder.get(), packet.get());
        }
        av_packet_unref(packet.get());
    }
    return nullptr;
}

QImage videoPicture(FfmpegInput& input, int index, QSize box,
                    std::optional<std::chrono::milliseconds> at) {
    const AvFramePtr frame = decodeOneFrame(input, index, at);
    if (!frame) {
        return {};
    }
    return ffmpeg_picture::uprightImage(input.context(), index, *frame, box);
}

} // namespace

QSize FfmpegThumbnailer::fitInside(QSize picture, QSize box) {
    return ffmpeg_picture::fitInside(picture, box);
}

QByteArray FfmpegThumbnailer::jpeg(const QString& path, int width, int height, std::stop_token stop,
                                   std::optional<std::chrono::milliseconds> at) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    // Each side is capped by itself: 10000 x 200 becomes 4096 x 200.
    const QSize box(std::min(width, kMaxSide), std::min(height, kMaxSide));
    const auto input = FfmpegInput::open(path, kTimeLimit, std::move(stop));
    if (!input) {
        return {};
    }
    QImage picture;
    if (const int video = input->findVideoStream(); video >= 0) {
        picture = videoPicture(*input, video, box, at);
    } else if (const int cover = input->coverStreamIndex(); cover >= 0) {
        picture = coverPicture(*input, cover, box);
    }
    if (picture.isNull()) {
        return {};
    }
    return ffmpeg_picture::encodeJpeg(picture, kJpegQuality);
}
