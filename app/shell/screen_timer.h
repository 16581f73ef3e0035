#pragma once

// The timers of a screen's state (controls hiding, progress writes, failure checks...), behind a
// factory so that tests drive them from a fake clock instead of waiting. ScreenTimers::system()
// makes QTimer-backed ones. A timer belongs to the thread that made it (the UI thread); its
// callback runs from that thread's event loop and may stop or restart the timer, but must not
// destroy it.

#include <chrono>
#include <functional>
#include <memory>

class ScreenTimer {
public:
    virtual ~ScreenTimer() = default;
    // (Re)starts the timer: the callback runs once after the interval, or every interval for a
    // repeating timer, until stop().
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class ScreenTimers {
public:
    virtual ~ScreenTimers() = default;
    virtual std::unique_ptr<ScreenTimer> create(bool repeating, std::function<void()> callback) = 0;
    // Millisecond time of the timers' clock (monotonic).
    virtual std::chrono::milliseconds now() const = 0;

    // QTimer-backed timers on the event loop, shared by every screen.
    static ScreenTimers& system();
};
