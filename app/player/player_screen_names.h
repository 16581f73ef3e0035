#pragma once

// The setting values, stored-choice prefixes and libmpv error texts the player screen names (the
// libmpv property names are in mpv_names.h). Checked against libmpv 0.35.

namespace player_screen_names {

// The highest volume the screen allows libmpv (percent).
inline constexpr char volumeMaxValue[] = "200";

// The "eq" player setting's special values.
inline constexpr char customEq[] = "custom";
inline constexpr char normalEq[] = "normal";

// Prefixes of a remembered subtitle choice (see VideoChoices).
inline constexpr char subtitleFilePrefix[] = "file:";
inline constexpr char subtitleIdPrefix[] = "id:";

// libmpv's error texts of a media it cannot open (plain substring tests, case-sensitive).
inline constexpr const char* failureTexts[] = {
    "Failed to open",
    "Failed to recognize file format",
    "No video or audio streams selected",
};

} // namespace player_screen_names
