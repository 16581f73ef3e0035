#pragma once

// The home screen's resident memory at rest: this benchmark's program started again in a child
// process per measurement, with an empty library and with one of `videos` videos, taking turns;
// each child shows the home screen, waits `settleMs` (the first tiles' pictures arrive), prints
// its VmRSS and quits. Prints both medians and their ratio (goal: at most 1.2x).

#include <QString>

namespace home_idle_memory {

// The line a child prints, followed by its VmRSS in kB.
inline constexpr char kChildLine[] = "idle VmRSS kB";

// This process's VmRSS in kB, -1 when /proc does not tell.
long residentKb();

// Runs the comparison; the exit code for main.
int compare(const QString& program, int videos, int runs, int settleMs);

} // namespace home_idle_memory
