#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>

// Estimates a pointer's release speed along one axis from its recent samples: a least-squares
// line through the samples of the last 100 ms, cut at the first pause longer than 40 ms (a
// pointer that stopped before it was released has no speed). Speeds under 50 px/s count as none
// and are limited to 8000 px/s, as touch toolkits do for flings. Mouse events often carry no
// speed of their own, hence this. Plain value; any thread.
class VelocityTracker {
public:
    static constexpr qint64 kHorizonMs = 100;
    static constexpr qint64 kStoppedMs = 40;
    static constexpr double kMinFling = 50.0;
    static constexpr double kMaxFling = 8000.0;

    void reset() { m_count = 0; }
    void add(qint64 timeMs, double position);
    // Pixels per second; 0 with fewer than two usable samples.
    double velocity() const;

private:
    struct Sample {
        qint64 time;
        double position;
    };
    static constexpr std::size_t kCapacity = 20;
    std::array<Sample, kCapacity> m_samples{};
    std::size_t m_next = 0;
    std::size_t m_count = 0;
};
