/*
 * Turns a decoded frame into the picture to show. uprightImage works out the displayed size from
 * the pixel aspect and the rotation, fits it into the box, scales the frame once straight to that
 * size, and turns the small result last, which costs less than turning the full frame. encodeJpeg
 * is a separate step, so callers can use the image before encoding it.
 */
#include "host/platform/ffmpeg_picture.h"

#include "host/platform/ffmpeg_handles.h"

#include <QBuffer>
#include <QTransform>

extern "C" {
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>

namespace {

// Clockwise degrees (0, 90, 180 or 270) that turn the stored picture upright.
int uprightRotation(const AVStream* stream) {
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) {
        return 0;
    }
    // NaN comes back when the matrix has no usable scale; the picture is then left unturned.
    const double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise)) {
        return 0;
    }
    // The sign flips because FFmpeg measures counter-clockwise. A value of 90 gives -90, then 270
    // after the correction below; 350 rounds to a full turn, which the final % 4 brings back to 0.
    int degrees = int(std::lround(-counterClockwise)) % 360;
    if (degrees < 0) {
        degrees += 360;
    }
    // Only quarter turns are meaningful for a small picture.
    return ((degrees + 45) / 90 % 4) * 90;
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
    // The output is full-range RGB whatever the source range. Brightness 0 with contrast and
    // saturation at 1 << 16, which is 1.0 in 16.16 fixed point, leaves the picture unadjusted.
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(matrix), sourceRange,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    QImage image(size, QImage::Format_RGB888);
    if (image.isNull()) {
        return {};
    }
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads each row to a multiple of 4 bytes, so a width of 101 takes 304 bytes rather than
    // 303; swscale must step by that stride.
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) <=
        0) {
        return {};
    }
    return image;
}

} // namespace

namespace ffmpeg_picture {

QSize fitInside(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) {
        return QSize(1, 1);
    }
    // The smaller ratio wins, so both sides fit, and a small picture is enlarged too. 1920 x 1080
    // in 320 x 320 gives 320 x 180. The clamp keeps a very thin picture from rounding to 0.
    const double scale =
        std::min(double(box.width()) / picture.width(), double(box.height()) / picture.height());
    return QSize(std::clamp(int(std::lround(picture.width() * scale)), 1, box.width()),
                 std::clamp(int(std::lround(picture.height() * scale)), 1, box.height()));
}

QImage uprightImage(AVFormatContext* format, int streamIndex, const AVFrame& frame, QSize box) {
    if (frame.width <= 0 || frame.height <= 0) {
        return {};
    }
    AVStream* stream = format->streams[streamIndex];
    AVRational aspect = av_guess_sample_aspect_ratio(format, stream, const_cast<AVFrame*>(&frame));
    if (aspect.num <= 0 || aspect.den <= 0) {
        aspect = AVRational{1, 1};
    }
    // Only the width is stretched: 720 x 576 with 16:15 pixels displays as 768 x 576.
    const double displayWidth = frame.width * av_q2d(aspect);
    const QSize display(std::max(1, int(std::lround(displayWidth))), frame.height);
    const int rotation = uprightRotation(stream);
    const bool quarterTurn = rotation == 90 || rotation == 270;
    const QSize upright = quarterTurn ? display.transposed() : display;
    const QSize fitted = fitInside(upright, box);
    // Scaling happens before the turn, so a quarter turn needs the sides swapped. A 768 x 576
    // display turned by 90 degrees in a 300 x 300 box fits as 225 x 300, so the frame is scaled to
    // 300 x 225 first.
    QImage image = scaledFrame(frame, quarterTurn ? fitted.transposed() : fitted);
    if (image.isNull() || rotation == 0) {
        return image;
    }
    return image.transformed(QTransform().rotate(rotation));
}

QByteArray encodeJpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may already have written some bytes, so an empty array is returned instead of
    // them.
    if (!image.save(&buffer, "JPEG", quality)) {
        return {};
    }
    return bytes;
}

} // namespace ffmpeg_picture
