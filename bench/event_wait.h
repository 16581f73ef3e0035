#pragma once

// Waiting in a benchmark for what its event loop brings about (a load, a start, a join). A plain
// function; the thread whose event loop runs the work.

#include <chrono>
#include <functional>

namespace bench {

// Runs the event loop until done() holds or `limit` has passed; false when the limit ended it.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

} // namespace bench
