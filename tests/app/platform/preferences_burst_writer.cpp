// Runs the burst of preferences writes and prints the number of each acknowledged write (one
// line each) to standard output, for the crash tests.
// Usage: preferences_burst_writer <file> <first operation> <count; 0 runs until killed>

#include "tests/app/platform/preferences_burst.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: preferences_burst_writer <file> <first> <count>\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const qint64 first = std::atoll(argv[2]);
    const qint64 count = std::atoll(argv[3]);
    const auto store = Preferences::open(path);
    if (!store->isPersistent() || store->wasRecovered()) {
        std::fputs("the preferences file is not usable\n", stderr);
        return 3;
    }
    for (qint64 n = first; count == 0 || n < first + count; ++n) {
        const auto writes = preferences_burst::operation(n);
        const PreferenceWrite& single = writes.front();
        const bool written = writes.size() > 1 ? store->commit(writes)
                             : single.value    ? store->set(single.key, *single.value)
                                               : store->remove(single.key);
        if (!written) {
            std::fprintf(stderr, "write %lld failed\n", static_cast<long long>(n));
            return 4;
        }
        // Acknowledged. One write(2) per line: the reader never sees half a line.
        const std::string line = std::to_string(n) + '\n';
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return 5;
        }
    }
    return 0;
}
