#pragma once

// A decoded video frame made into the picture the user sees: turned upright by its stream's
// rotation, stretched by its pixel aspect, scaled with swscale to fit inside a box, and encoded
// as JPEG. Shared by the thumbnails and the seek-preview frames. Stateless; any thread.

#include <QByteArray>
#include <QImage>
#include <QSize>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ffmpeg_picture {

// The size of a picture of the given size fitted inside the box, keeping its aspect (at least
// 1 x 1).
QSize fitInside(QSize picture, QSize box);

// The frame of the stream, upright and fitted inside the box; a null image when it cannot be
// converted.
QImage uprightImage(AVFormatContext* format, int streamIndex, const AVFrame& frame, QSize box);

// JPEG bytes of the image at the quality (0..100); empty when it cannot be encoded.
QByteArray encodeJpeg(const QImage& image, int quality);

} // namespace ffmpeg_picture
