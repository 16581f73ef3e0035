#pragma once

// Marks of the start-up's progress, for finding its critical path: with VEXALUNE_STARTUP_TRACE
// set, each mark prints "startup <ms since the process began> <what>" to stderr; without it a
// mark costs one read of a cached flag. Any thread.

namespace startup_trace {

void mark(const char* what);

} // namespace startup_trace
