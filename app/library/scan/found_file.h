#pragma once

// One file found by the desktop folder walk. A plain value, made on the walk's worker and handed
// back to the event loop whole.

#include <QString>

struct FoundFile {
    QString path;          // the full path, as the directory listing gave it
    qint64 size = 0;       // bytes
    qint64 modifiedMs = 0; // modification time in ms since the epoch, rounded toward -infinity

    bool operator==(const FoundFile&) const = default;
};
