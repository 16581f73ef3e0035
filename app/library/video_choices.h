#pragma once

// The audio track and subtitle choice remembered for one video. A plain value; the one with both
// absent is handed back whenever nothing is remembered.

#include <QString>

#include <optional>

class VideoChoices {
public:
    std::optional<QString> audioTrack; // "a": the chosen audio track's id
    // "s": "file:" + a subtitle file's path, "id:" + an embedded track's id, or "no" (off)
    std::optional<QString> subtitle;

    // The shared value with both fields absent.
    static const VideoChoices& none();

    static QString subtitleFile(const QString& path);
    static QString embeddedSubtitle(const QString& trackId);
    // The subtitle choice for subtitles switched off.
    static QString subtitlesOff();

    bool operator==(const VideoChoices&) const = default;
};
