#include "app/platform/startup_trace.h"

#include <QtGlobal>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

double nowMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The process's start on the boot-time clock: field 22 of /proc/self/stat, in clock ticks.
double processStartMs() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: the fields are counted after its closing parenthesis.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return nowMs(CLOCK_BOOTTIME);
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
    }
    return std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

void startup_trace::mark(const char* what) {
    static const bool enabled = qEnvironmentVariableIsSet("VEXALUNE_STARTUP_TRACE");
    if (!enabled) {
        return;
    }
    static const double start = processStartMs();
    std::fprintf(stderr, "startup %7.1f %s\n", nowMs(CLOCK_BOOTTIME) - start, what);
}
