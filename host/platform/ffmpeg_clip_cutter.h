#pragma once

// Cuts a stretch of a local video into a new MP4 file by stream copy (no re-encoding): from the
// keyframe at or before the start to the end, the video and the audio streams MP4 can hold, with
// the clip's time starting at zero. It writes to a temporary file in the target folder and then
// takes the first free name ("<base>.mp4", "<base> (2).mp4"...), so no existing file is replaced
// and a failure, a stop or the time limit leaves nothing behind. It tells its progress as the
// clip's time written so far out of the clip's length, at every video packet, and done equal to
// the length once the clip has its name. Stateless; any thread (progress on the cutting thread).

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

class FfmpegClipCutter {
public:
    static constexpr std::chrono::milliseconds kTimeLimit{300000};

    // The clip's time written and its whole length (from the keyframe at or before the start to
    // the end); done never passes total and never goes back.
    using Progress =
        std::function<void(std::chrono::milliseconds done, std::chrono::milliseconds total)>;

    // The path of the clip, or none when the source is not a local video with a stream MP4 can
    // hold, or reading or writing failed.
    static std::optional<QString> cut(const QString& path, std::chrono::milliseconds start,
                                      std::chrono::milliseconds end, const QString& folder,
                                      const QString& base, std::stop_token stop,
                                      const Progress& progress = {});
};
