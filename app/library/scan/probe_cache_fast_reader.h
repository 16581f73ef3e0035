#pragma once

// The reader specialised for the probe cache file's own shape (see ProbeCacheFile): several
// times faster than the general JSON library, it gives up on anything it is not sure of so that
// the library decides those cases. Stateless; any thread.

#include "app/library/scan/probe_cache_entry.h"

#include <QByteArrayView>

#include <optional>

class ProbeCacheFastReader {
public:
    ProbeCacheFastReader() = delete;

    // The entries of the text, or none when it is not a JSON object or holds something this
    // reader does not handle (numbers that do not fit, deep nesting, a byte-order mark).
    static std::optional<ProbeCacheEntries> read(QByteArrayView text);
};
