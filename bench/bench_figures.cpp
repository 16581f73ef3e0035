/*
 * Reduces timed samples to summary figures, sorting by-value copies so the caller's order
 * survives.
 */
#include "bench/bench_figures.h"

#include <algorithm>
#include <cstddef>

namespace bench {

Figures figures(std::vector<double> samples) {
    if (samples.empty()) {
        return {};
    }
    std::sort(samples.begin(), samples.end());
    auto at = [&samples](double q) {
        // Adding 0.5 before truncating rounds to the nearest index: for ten samples p95 gives 0.95
        // * 9 + 0.5 = 9.05, index 9, the worst.
        const auto index =
            static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
        return samples[std::min(index, samples.size() - 1)];
    };
    return {at(0.5), at(0.95), samples.back()};
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

double elapsedMs(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace bench
