#pragma once

// Waiting on the music controller's timers inside a coroutine, so that every wait of music
// (fade steps, polling, tag retries, the completion grace) runs on one clock that tests replace.
// UI thread.

#include <qcoro/qcorotask.h>

#include <chrono>

class ScreenTimers;

// Completes once the interval has passed on the timers' clock. The coroutine resumes from the
// event loop, never from inside the timer's own callback, so it may drop the timers' owner's
// state freely afterwards. The timers must outlive the wait.
QCoro::Task<void> waitFor(ScreenTimers& timers, std::chrono::milliseconds interval);
