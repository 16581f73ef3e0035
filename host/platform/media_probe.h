#pragma once

// What a probe found out about one media file; each member is absent when the file does not
// say. Durations are whole milliseconds, rounded down.

#include <QString>

#include <optional>

struct MediaProbe {
    std::optional<qint64> duration;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> track;
    std::optional<qint64> year;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> albumArtist;
    std::optional<QString> album;
    std::optional<QString> genre;
    std::optional<QString> disc;

    bool operator==(const MediaProbe&) const = default;
};
