/*
 * Alternates between testing a condition and running the calling thread's event loop.
 */
#include "bench/event_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace bench {

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Checked after done(), so a condition that already holds succeeds even with a zero limit.
        if (clock.elapsed() > limit.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace bench
