#pragma once

// One entry of the probe cache: what the host's probe said about a file, with the size and
// modification time the file had then. Plain values; no thread affinity.

#include "app/library/scan/probe_details.h"

#include <QHash>
#include <QString>

struct ProbeCacheEntry {
    qint64 size = 0;
    qint64 modifiedMs = 0;
    ProbeDetails details;

    bool operator==(const ProbeCacheEntry&) const = default;
};

// By the file's exact path.
using ProbeCacheEntries = QHash<QString, ProbeCacheEntry>;
