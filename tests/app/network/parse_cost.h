#pragma once

// What a call costs: its time and how much it raises the process's peak resident size. The peak
// only rises, so a call that stays below an earlier peak shows no growth; the blow-ups hostile
// documents aim at (hundreds of megabytes) are far above what a test process reaches otherwise,
// so they always show. Each test runs in a process of its own.

#include <QElapsedTimer>
#include <QtGlobal>

#include <sys/resource.h>

namespace testing_support {

struct ParseCost {
    qint64 milliseconds = 0;
    qint64 peakGrowth = 0; // bytes
};

inline qint64 peakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024; // Linux counts kilobytes
}

template <class Call> ParseCost costOf(Call&& call) {
    const qint64 before = peakResidentBytes();
    QElapsedTimer clock;
    clock.start();
    call();
    return ParseCost{clock.elapsed(), peakResidentBytes() - before};
}

// Reading the text costs a few megabytes and milliseconds; expanding it, gigabytes and seconds.
// The time bound leaves room for a loaded machine under sanitizers.
constexpr qint64 kHostileTimeLimitMs = 1000;
constexpr qint64 kHostileGrowthLimit = 50 * 1024 * 1024;

} // namespace testing_support
