#pragma once

// The result of one Browse: the entries in document order, the StartingIndex to ask for next and
// whether to ask at all. Plain value; any thread.

#include "app/network/dlna_entry.h"

#include <QList>

struct DlnaPage {
    QList<DlnaEntry> entries;
    qint64 nextStart = 0;
    bool hasMore = false;

    bool operator==(const DlnaPage&) const = default;
};
