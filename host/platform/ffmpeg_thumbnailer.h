#pragma once

// Makes the JPEG thumbnail of one local media file with FFmpeg and QImage: a frame from about a
// tenth into a video (at most 30 s in), or an audio file's cover picture, turned upright by the
// stream's rotation, stretched by its pixel aspect and fitted inside the asked box. Stateless; safe
// on any number of threads at once.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <chrono>
#include <optional>
#include <stop_token>

class FfmpegThumbnailer {
public:
    static constexpr std::chrono::milliseconds kTimeLimit{10000};
    // The largest box served; a larger request is reduced to it.
    static constexpr int kMaxSide = 4096;
    static constexpr int kJpegQuality = 85;

    // Empty bytes when the file has no picture or cannot be read, or the box is not positive.
    // `at`: the frame of the keyframe at or before that position instead.
    static QByteArray jpeg(const QString& path, int width, int height, std::stop_token stop,
                           std::optional<std::chrono::milliseconds> at = std::nullopt);

    // The size of a picture of the given size fitted inside the box, keeping its aspect (at
    // least 1 x 1).
    static QSize fitInside(QSize picture, QSize box);
};
