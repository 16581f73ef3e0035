/*
 * Each timer tick keeps the largest gap since the previous one; start() resets that maximum and
 * stop() returns it.
 */
#include "bench/heartbeat.h"

#include <algorithm>

namespace bench {

Heartbeat::Heartbeat() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    });
}

void Heartbeat::start() {
    longest_ = 0;
    last_ = 0;
    clock_.start();
    timer_.start();
}

double Heartbeat::stop() {
    timer_.stop();
    // The gap still open counts too, or a stall with no tick after it would be lost.
    longest_ = std::max(longest_, clock_.nsecsElapsed() - last_);
    return double(longest_) / 1e6;
}

} // namespace bench
