#pragma once

// The folders the user created in the app (phone road), under "created_folders_v1" as a list of
// relative paths ("Movies/Trips/") in creation order, unique when letter case is ignored (the
// phone's shared storage does not tell case apart). Kept so that a folder is offered as a
// destination and listed before any video is in it. Static; UI thread. Reads are not queued;
// changes run on the store's own serial queue, so two changes started together both land, and
// fail with PreferenceWriteError when the preferences store refuses the write.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

class CreatedFoldersStore {
public:
    CreatedFoldersStore() = delete;

    // The paths in creation order; empty when nothing is stored.
    static QCoro::Task<QStringList> all();
    // Appends the path unless an entry equals it ignoring case (then nothing is written).
    static QCoro::Task<void> add(QString path);
    // Removes every entry equal to the path ignoring case and writes (also when none matched).
    static QCoro::Task<void> remove(QString path);
};
