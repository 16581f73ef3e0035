#pragma once

// Summary figures of a benchmark's timed samples, shared by the benchmarks that print
// percentiles. Plain functions; any thread.

#include <QElapsedTimer>

#include <vector>

namespace bench {

// Percentiles of a set of samples, in the samples' own unit (milliseconds in every benchmark).
struct Figures {
    double p50 = 0;
    double p95 = 0;
    double worst = 0;
};

// Nearest-rank p50 and p95 and the largest sample; all zero when there are no samples.
Figures figures(std::vector<double> samples);

// The middle sample (the upper one of an even count); zero when there are none.
double median(std::vector<double> samples);

// Milliseconds since the clock was started, with its nanosecond precision.
double elapsedMs(const QElapsedTimer& clock);

} // namespace bench
