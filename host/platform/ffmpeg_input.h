#pragma once

// One local media file opened for reading by FFmpeg, with the limits that make opening an
// untrusted file safe: only regular files, only the "file" protocol (no network, no other
// scheme hidden in a name), no demuxer that follows references to other files or hosts (HLS,
// DASH, concat, SDP...), and an interrupt callback that ends every blocking read once the stop
// token fires or the time limit passes. Owns its format and I/O contexts; used on one thread.

#include "host/platform/ffmpeg_handles.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

class FfmpegInput {
public:
    // nullptr when the path is not a readable regular file, its format is unknown or refused,
    // or its header cannot be read within the limits.
    static std::unique_ptr<FfmpegInput>
    open(const QString& path, std::chrono::milliseconds timeLimit, std::stop_token stop);
    ~FfmpegInput();

    FfmpegInput(const FfmpegInput&) = delete;
    FfmpegInput& operator=(const FfmpegInput&) = delete;

    AVFormatContext* context() const { return format_; }

    // Reads ahead to fill in what the header does not say (bounded by the limits), once: a second
    // call answers the first one's outcome. False when it was interrupted or failed; what was
    // found stays usable.
    bool findStreamInfo();

    // The first video stream as videoStreamIndex gives it. A format that makes its streams only
    // while reading (MPEG program streams, FLV) may show none in its header: then the stream-info
    // read runs first. -1 when there is none.
    int findVideoStream();

    // True once the stop token fired or the time limit passed.
    bool expired() const;
    // A new time limit from now, with the stop token of the next job (an input kept open between
    // jobs).
    void restart(std::chrono::milliseconds timeLimit, std::stop_token stop);

    // The first video stream that is a picture sequence (not an attached cover), or -1.
    int videoStreamIndex() const;
    // The first attached cover picture, or -1.
    int coverStreamIndex() const;
    // The first audio stream, or -1.
    int audioStreamIndex() const;

private:
    FfmpegInput(std::chrono::milliseconds timeLimit, std::stop_token stop);
    static int interruptCallback(void* opaque);

    std::stop_token stop_;
    std::chrono::steady_clock::time_point deadline_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    std::optional<bool> streamInfo_;
};
