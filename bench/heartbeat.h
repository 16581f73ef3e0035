#pragma once

// Measures the longest event-loop stall while it runs: the longest gap between two ticks of a
// 1 ms precise timer. Owns the timer; lives on the thread whose event loop it watches.

#include <QElapsedTimer>
#include <QTimer>

namespace bench {

class Heartbeat {
public:
    Heartbeat();
    void start();
    // The longest gap since start() in milliseconds, the timer's own interval included.
    double stop();

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

} // namespace bench
