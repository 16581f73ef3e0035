#pragma once

// The seek-preview frames of one local video at a time, as JPEG pictures of a given width. The
// file stays open with its decoder between requests, since a drag asks for many frames of the
// same file; a request for another file, or for the same path once the file there changed or
// went, opens it afresh. Each frame comes from a seek to the keyframe at or before the position,
// then decoding on to the position while it lies within that keyframe's interval (the frame
// before the next keyframe otherwise). Every read ends at the time limit or when the worker stops.
// Not thread-safe: one worker thread uses it.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <stop_token>

class FfmpegFrameGrabber {
public:
    static constexpr std::chrono::milliseconds kTimeLimit{3000};
    static constexpr int kMaxWidth = 1920;
    static constexpr int kJpegQuality = 80;

    FfmpegFrameGrabber();
    ~FfmpegFrameGrabber();
    FfmpegFrameGrabber(const FfmpegFrameGrabber&) = delete;
    FfmpegFrameGrabber& operator=(const FfmpegFrameGrabber&) = delete;

    // The frame at the position, `width` pixels wide; empty bytes when the path is not a readable
    // local video, has no frame there, or the read ran out of time.
    QByteArray jpeg(const QString& path, std::chrono::milliseconds position, int width,
                    std::stop_token stop);
    // Closes the file kept open.
    void release();
    // Whether a file is kept open (tests).
    bool holdsFile() const { return open_ != nullptr; }

private:
    struct OpenFile;
    std::unique_ptr<OpenFile> open_;
};
