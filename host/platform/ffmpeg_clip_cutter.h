#pragma once

// Cuts a stretch of a local video into a new MP4 file by stream copy (no re-encoding): from the
// keyframe at or before the start to the end, the video and the audio streams MP4 can hold, with
// the clip's time starting at zero. It writes to a temporary file in the target folder and then
// takes the first free name ("<base>.mp4", "<base> (2).mp4"...), so no existing file is replaced
// and a failure, a stop or the time limit leaves nothing behind. Stateless; any thread.

#include <QString>

#include <chrono>
#include <optional>
#include <stop_token>

class FfmpegClipCutter {
public:
    static constexpr std::chrono::milliseconds kTimeLimit{300000};

    // The path of the clip, or none when the source is not a local video with a stream MP4 can
    // hold, or reading or writing failed.
    static std::optional<QString> cut(const QString& path, std::chrono::milliseconds start,
                                      std::chrono::milliseconds end, const QString& folder,
                                      const QString& base, std::stop_token stop);
};
