#pragma once

// Reads the probe keys of one local media file (duration, picture size and its tags) from its
// headers with FFmpeg. Stateless; safe on any number of threads at once.

#include "host/platform/media_probe.h"

#include <QString>

#include <chrono>
#include <optional>
#include <stop_token>

class FfmpegProber {
public:
    // Per-file limit: a file that takes longer to read is answered as unreadable.
    static constexpr std::chrono::milliseconds kTimeLimit{5000};

    // nullopt when the file cannot be opened as media (see FfmpegInput for the limits).
    static std::optional<MediaProbe> probe(const QString& path, std::stop_token stop);

    // The number at the start of a tag value ("3/12" gives 3, "2019-05-01" gives 2019), or
    // nullopt when the text does not start with a digit or the number does not fit.
    static std::optional<qint64> leadingNumber(const QString& text);
};
