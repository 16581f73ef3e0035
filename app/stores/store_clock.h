#pragma once

// The wall clock of the video library's stores: recent-video times, choice stamps, playlist ids
// and the PIN lockout all read it here, so tests can set the time. Static; UI thread.

#include <QtGlobal>

#include <chrono>
#include <functional>

class StoreClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Source = std::function<TimePoint()>;

    static TimePoint now();
    // Milliseconds since the epoch.
    static qint64 nowMs();
    // Microseconds since the epoch.
    static qint64 nowUs();

    // Replaces the clock (tests); an empty function restores the system clock.
    static void setSourceForTesting(Source source);
};
