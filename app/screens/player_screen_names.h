#pragma once

// The libmpv properties and values, stored-choice prefixes and player error texts the player
// screen names. Checked against libmpv 0.35.

namespace player_screen_names {

// libmpv properties the screen sets through its raw access.
inline constexpr char volumeMax[] = "volume-max";
inline constexpr char volumeMaxValue[] = "200";
inline constexpr char subAuto[] = "sub-auto";
inline constexpr char af[] = "af";
inline constexpr char audioDelay[] = "audio-delay";
inline constexpr char brightness[] = "brightness";
inline constexpr char contrast[] = "contrast";
inline constexpr char saturation[] = "saturation";

// The "eq" player setting's special values.
inline constexpr char customEq[] = "custom";
inline constexpr char normalEq[] = "normal";

// Prefixes of a remembered subtitle choice (see VideoChoices).
inline constexpr char subtitleFilePrefix[] = "file:";
inline constexpr char subtitleIdPrefix[] = "id:";

// libmpv's error texts of a media it cannot open (plain substring tests, case as written).
inline constexpr const char* failureTexts[] = {
    "Failed to open",
    "Failed to recognize file format",
    "No video or audio streams selected",
};

} // namespace player_screen_names
