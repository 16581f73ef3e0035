/*
 * Starts the program over and over, alternating between no videos and the given number, and
 * reduces the memory each child prints to two medians. The parent reads kilobytes from a child's
 * output and works in MB from there on, while residentKb() reads the calling process's own figure
 * and stays in kB. A single child without a figure ends the whole comparison with exit code 1, so
 * the medians cover complete pairs of runs.
 */
#include "bench/home_grid/idle_memory.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace home_idle_memory {

namespace {

// One child's VmRSS in MB, or a negative value when it printed none.
double measure(const QString& program, int videos, int settleMs) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QString::number(videos), QStringLiteral("--idle-child"),
                          QStringLiteral("--settle"), QString::number(settleMs)});
    // The settle time plus a minute for starting and quitting. A program that cannot start also
    // lands here; the second wait collects the killed child before QProcess is destroyed.
    if (!child.waitForFinished(settleMs + 60000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith(kChildLine)) {
            // "idle VmRSS kB 204800" becomes 200.0.
            return line.mid(qstrlen(kChildLine)).trimmed().toDouble() / 1024.0;
        }
    }
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // With an even number of values this is the upper of the middle two: 1, 2, 3, 4 gives 3.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

int compare(const QString& program, int videos, int runs, int settleMs) {
    std::vector<double> empty;
    std::vector<double> full;
    for (int run = 0; run < runs; ++run) {
        // The pairs carry pointers so that the figures land in the two vectors outside the loop.
        for (auto [count, figures] : {std::pair{0, &empty}, std::pair{videos, &full}}) {
            const double mb = measure(program, count, settleMs);
            if (mb < 0) {
                std::fprintf(stderr, "the home screen with %d videos printed no memory\n", count);
                return 1;
            }
            figures->push_back(mb);
        }
        std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
    }
    const double emptyMb = median(empty);
    const double fullMb = median(full);
    std::printf("home screen at rest %d ms after it shows (%d runs each, taking turns), VmRSS "
                "median: empty library %.0f MB (%.0f-%.0f), %d videos %.0f MB (%.0f-%.0f); "
                "ratio %.2fx (goal: at most 1.2x)\n",
                settleMs, runs, emptyMb, *std::min_element(empty.begin(), empty.end()),
                *std::max_element(empty.begin(), empty.end()), videos, fullMb,
                *std::min_element(full.begin(), full.end()),
                *std::max_element(full.begin(), full.end()), fullMb / emptyMb);
    return 0;
}

} // namespace home_idle_memory
