/*
 * Hands out rising load numbers and compares a load's number with the newest one.
 */
#include "app/async/generation.h"

namespace async {

quint64 Generation::next() {
    return ++current_;
}

bool Generation::isCurrent(quint64 generation) const {
    return generation == current_;
}

quint64 Generation::current() const {
    return current_;
}

} // namespace async
