#pragma once

// "Only the latest started load applies its results."

#include <QtGlobal>

namespace async {

// A counter of started loads. A load takes next() when it starts and, after each wait, applies
// its results only while isCurrent() still holds for its number; starting a newer load
// supersedes every older one.
//
// Owns: one number. Thread affinity: not thread-safe; use it on the thread of the object it
// belongs to (the thread whose event loop runs the loads).
class Generation {
public:
    // Starts a new generation and returns its number (never 0, never one returned before).
    quint64 next();

    // True when `generation` is the latest one started (0 is current only before any start).
    bool isCurrent(quint64 generation) const;

    // The latest generation started, 0 before the first.
    quint64 current() const;

private:
    quint64 current_ = 0;
};

} // namespace async
