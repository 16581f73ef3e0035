/*
 * Keeps the latest samples in a ring and fits a line to the recent ones when velocity() is asked;
 * its slope is the speed.
 */
#include "app/look/velocity_tracker.h"

#include <algorithm>
#include <cmath>

void VelocityTracker::add(qint64 timeMs, double position) {
    m_samples[m_next] = Sample{timeMs, position};
    // Once the ring is full, the next sample overwrites the oldest.
    m_next = (m_next + 1) % kCapacity;
    m_count = std::min(m_count + 1, kCapacity);
}

double VelocityTracker::velocity() const {
    if (m_count < 2) {
        return 0;
    }
    const auto at = [this](std::size_t back) {
        // Counts back from the newest sample; adding kCapacity first keeps the unsigned index from
        // going below zero, so m_next = 0 and back = 0 give slot 19.
        return m_samples[(m_next + kCapacity - 1 - back) % kCapacity];
    };
    const Sample newest = at(0);
    // Newest first, until the horizon or a pause.
    double sumT = 0;
    double sumX = 0;
    double sumTT = 0;
    double sumTX = 0;
    std::size_t used = 0;
    Sample previous = newest;
    for (std::size_t i = 0; i < m_count; ++i) {
        const Sample s = at(i);
        if (newest.time - s.time > kHorizonMs || previous.time - s.time > kStoppedMs) {
            break;
        }
        const double t = static_cast<double>(s.time - newest.time) / 1000.0;
        sumT += t;
        sumX += s.position;
        sumTT += t * t;
        sumTX += t * s.position;
        ++used;
        previous = s;
    }
    if (used < 2) {
        return 0;
    }
    const double n = static_cast<double>(used);
    const double denominator = n * sumTT - sumT * sumT;
    // Samples that all share one timestamp give 0 here, and no slope exists.
    if (denominator <= 0) {
        return 0;
    }
    // Positions 0, 10 and 20 at 10 ms steps give 0.6 / 0.0006 = 1000 pixels per second.
    const double slope = (n * sumTX - sumT * sumX) / denominator;
    if (std::abs(slope) < kMinFling) {
        return 0;
    }
    return std::clamp(slope, -kMaxFling, kMaxFling);
}
