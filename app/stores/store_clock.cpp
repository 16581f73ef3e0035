/*
 * Reads the time from one replaceable function and falls back to the system clock while that
 * function is empty. Both integer forms go through now(), so a replaced source moves them
 * together.
 */
#include "app/stores/store_clock.h"

namespace {
StoreClock::Source& source() {
    static StoreClock::Source value;
    return value;
}
} // namespace

StoreClock::TimePoint StoreClock::now() {
    if (const auto& custom = source()) {
        return custom();
    }
    return std::chrono::system_clock::now();
}

qint64 StoreClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(now().time_since_epoch()).count();
}

qint64 StoreClock::nowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(now().time_since_epoch()).count();
}

void StoreClock::setSourceForTesting(Source value) {
    source() = std::move(value);
}
