#include "app/async/alive_guard.h"

namespace async {

AliveGuard::AliveGuard() : life_(std::make_shared<char>()) {}

AliveGuard::~AliveGuard() {
    // Explicit, so the tokens see the end at this point of the destructor sequence.
    life_.reset();
}

AliveToken AliveGuard::token() const {
    return AliveToken(life_);
}

} // namespace async
