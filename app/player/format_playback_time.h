#pragma once

// The one time text of the players' displays (the controls' time and scrub labels, the seek
// indicator, the bookmark and queue sheets, the music player). A free function; any thread.

#include <QString>

#include <chrono>

// "0:00" for a negative duration; minutes and seconds with two digits each below an hour
// ("00:00", "05:07", "59:59"); from an hour on the hours without leading zeros in front
// ("1:02:03", "12:00:00"). Every part is truncated from the whole microseconds.
QString formatPlaybackTime(std::chrono::microseconds duration);
