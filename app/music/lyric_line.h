#pragma once

// One displayed line of a song's lyrics: when it starts (none for plain lyrics) and its words.
// Plain value; any thread.

#include <QString>

#include <chrono>
#include <optional>

struct LyricLine {
    std::optional<std::chrono::microseconds> time;
    QString text;

    bool operator==(const LyricLine&) const = default;
};
