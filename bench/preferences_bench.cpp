// Latency of the preferences store on a file in a temporary folder: one write of a 1 KiB and of
// a 500 KiB string value (each its own committed transaction), and one read from the cache
// (which includes the check for changes by other connections). Prints p50, p99 and the maximum.
// Run it from the release build: build/release/bench/preferences_bench

#include "app/platform/preferences.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

// Runs the step the given number of times after a warm-up; returns the figures in milliseconds.
Figures measure(int iterations, const std::function<void(int)>& step) {
    for (int i = 0; i < iterations / 10; ++i) {
        step(-1 - i);
    }
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(iterations));
    for (int i = 0; i < iterations; ++i) {
        const auto start = Clock::now();
        step(i);
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double quantile) {
        const auto index = static_cast<size_t>(std::ceil(quantile * double(samples.size()))) - 1;
        return samples[std::min(index, samples.size() - 1)];
    };
    return {at(0.50), at(0.99), samples.back()};
}

void print(const char* what, int iterations, const Figures& figures) {
    std::printf("%-34s n=%-6d p50 %8.3f ms   p99 %8.3f ms   max %8.3f ms\n", what, iterations,
                figures.p50, figures.p99, figures.max);
}

// A value of the given size that differs from one iteration to the next.
QString valueOf(qsizetype size, int iteration) {
    QString value(size, u'v');
    const QString stamp = QString::number(iteration);
    value.replace(0, stamp.size(), stamp);
    return value;
}

} // namespace

int main() {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fputs("cannot create a temporary folder\n", stderr);
        return 1;
    }
    const auto store = Preferences::open(folder.filePath(u"preferences.sqlite3"_s));
    if (!store->isPersistent()) {
        std::fputs("cannot open the preferences file\n", stderr);
        return 1;
    }
    // Other keys beside the measured ones, roughly what the stores keep.
    for (int i = 0; i < 30; ++i) {
        store->setString(u"other_%1_v1"_s.arg(i), valueOf(4096, i));
    }

    bool failed = false;
    const auto write = [&](const QString& key, qsizetype size) {
        return [&failed, &store, key, size](int iteration) {
            failed |= !store->setString(key, valueOf(size, iteration));
        };
    };

    constexpr int smallWrites = 3000;
    constexpr int largeWrites = 400;
    constexpr int reads = 200000;
    const Figures small = measure(smallWrites, write(u"small_v1"_s, 1024));
    const Figures large = measure(largeWrites, write(u"large_v1"_s, 500 * 1024));
    qsizetype readBytes = 0;
    const Figures read = measure(reads, [&](int) {
        readBytes += store->getString(u"small_v1"_s).value_or(QString()).size();
    });

    std::printf("Preferences store (SQLite %s, WAL, synchronous=NORMAL), file in %s\n",
                sqlite3_libversion(), qPrintable(folder.path()));
    print("write 1 KiB string", smallWrites, small);
    print("write 500 KiB string", largeWrites, large);
    print("read 1 KiB string (cached)", reads, read);
    std::printf("goal: p99 of a 1 KiB write under 5 ms: %s\n", small.p99 < 5.0 ? "met" : "MISSED");
    if (failed || readBytes == 0) {
        std::fputs("a write or read failed\n", stderr);
        return 1;
    }
    return 0;
}
