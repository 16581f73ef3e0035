#include "host/platform/ffmpeg_thumbnailer.h"

#include "host/platform/ffmpeg_input.h"

#include <QBuffer>
#include <QImage>
#include <QTransform>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace {

// Packets read after the seek before giving up on getting a frame.
constexpr int kMaxPackets = 2000;

// Clockwise degrees (0, 90, 180 or 270) that turn the stored picture upright.
int uprightRotation(const AVStream* stream) {
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) {
        return 0;
    }
    const double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise)) {
        return 0;
    }
    int degrees = int(std::lround(-counterClockwise)) % 360;
    if (degrees < 0) {
        degrees += 360;
    }
    // Only quarter turns are meaningful for a thumbnail.
    return ((degrees + 45) / 90 % 4) * 90;
}

QByteArray encodeJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", FfmpegThumbnailer::kJpegQuality)) {
        return {};
    }
    return bytes;
}

QImage coverPicture(const FfmpegInput& input, int index, QSize box) {
    const AVPacket& picture = input.context()->streams[index]->attached_pic;
    QImage image =
        QImage::fromData(QByteArrayView(reinterpret_cast<const char*>(picture.data), picture.size));
    if (image.isNull()) {
        return {};
    }
    return image.scaled(FfmpegThumbnailer::fitInside(image.size(), box), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

AvFramePtr decodeOneFrame(FfmpegInput& input, int index) {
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
    for (AVStream* other : std::span(format->streams, format->nb_streams)) {
        other->discard = other == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }

    // About a tenth in (past black openings and title cards), at most 30 s.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        const int64_t target = std::min<int64_t>(format->duration / 10, 30 * AV_TIME_BASE);
        const int64_t start = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
        const int64_t timestamp =
            av_rescale_q(start + target, AVRational{1, AV_TIME_BASE}, stream->time_base);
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

// Scales the decoded frame to the given size as RGB.
QImage scaledFrame(const AVFrame& frame, QSize size) {
    SwsContextPtr scaler(sws_getContext(
        frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), size.width(),
        size.height(), AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr, nullptr));
    if (!scaler) {
        return {};
    }
    const int matrix = frame.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const int sourceRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(matrix), sourceRange,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    QImage image(size, QImage::Format_RGB888);
    if (image.isNull()) {
        return {};
    }
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) <=
        0) {
        return {};
    }
    return image;
}

QImage videoPicture(FfmpegInput& input, int index, QSize box) {
    const AvFramePtr frame = decodeOneFrame(input, index);
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        return {};
    }
    AVStream* stream = input.context()->streams[index];
    AVRational aspect = av_guess_sample_aspect_ratio(input.context(), stream, frame.get());
    if (aspect.num <= 0 || aspect.den <= 0) {
        aspect = AVRational{1, 1};
    }
    const double displayWidth = frame->width * av_q2d(aspect);
    const QSize display(std::max(1, int(std::lround(displayWidth))), frame->height);
    const int rotation = uprightRotation(stream);
    const bool quarterTurn = rotation == 90 || rotation == 270;
    const QSize upright = quarterTurn ? display.transposed() : display;
    const QSize fitted = FfmpegThumbnailer::fitInside(upright, box);
    QImage image = scaledFrame(*frame, quarterTurn ? fitted.transposed() : fitted);
    if (image.isNull() || rotation == 0) {
        return image;
    }
    return image.transformed(QTransform().rotate(rotation));
}

} // namespace

QSize FfmpegThumbnailer::fitInside(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) {
        return QSize(1, 1);
    }
    const double scale =
        std::min(double(box.width()) / picture.width(), double(box.height()) / picture.height());
    return QSize(std::clamp(int(std::lround(picture.width() * scale)), 1, box.width()),
                 std::clamp(int(std::lround(picture.height() * scale)), 1, box.height()));
}

QByteArray FfmpegThumbnailer::jpeg(const QString& path, int width, int height,
                                   std::stop_token stop) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    const QSize box(std::min(width, kMaxSide), std::min(height, kMaxSide));
    const auto input = FfmpegInput::open(path, kTimeLimit, std::move(stop));
    if (!input) {
        return {};
    }
    QImage picture;
    if (const int video = input->findVideoStream(); video >= 0) {
        picture = videoPicture(*input, video, box);
    } else if (const int cover = input->coverStreamIndex(); cover >= 0) {
        picture = coverPicture(*input, cover, box);
    }
    if (picture.isNull()) {
        return {};
    }
    return encodeJpeg(picture);
}
