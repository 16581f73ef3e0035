#pragma once

// The media servers the user pinned in the network tab, under "dlna_pinned_v1" as a list of
// texts in the order they were pinned. An id is the device identifier the network tab gives: a
// DLNA device's UDN, or the address of its description when it has none. Static; UI thread. The
// toggle runs on the store's own serial queue (so two toggles started together both land) and
// fails with PreferenceWriteError when the preferences store refuses the write.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

class PinnedServerStore {
public:
    // The pinned ids, each once, in the order they were pinned.
    static QStringList all();
    // Removes the id when present, adds it otherwise, writes, and yields the new set.
    static QCoro::Task<QStringList> toggle(QString id);
};
