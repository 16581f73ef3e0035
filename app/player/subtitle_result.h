#pragma once

// One hit of an online subtitle search. A plain value, any thread.

#include <QString>

struct SubtitleResult {
    // The "file_id" of the hit's first file: what a download asks for.
    qint64 fileId = 0;
    // The text shown for the hit.
    QString name;
    qint64 downloadCount = 0;

    bool operator==(const SubtitleResult&) const = default;
};
