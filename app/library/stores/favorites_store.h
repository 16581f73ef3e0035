#pragma once

// The favourite videos, under "favorite_video_ids_v1" as a list of ids in the order they were
// added. Static; UI thread. Reads are not queued; changes run on the store's own serial queue and
// fail with PreferenceWriteError when the preferences store refuses the write.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>
#include <QStringList>

class PreferenceBatch;

class FavoritesStore {
public:
    // The favourite ids, each once, in the order they were added.
    static QStringList all();
    // Removes the id when it is a favourite, adds it otherwise, writes; true when it now is one.
    static QCoro::Task<bool> toggle(QString id);
    // Adds every id not yet there, in order, and writes.
    static QCoro::Task<void> addAll(QStringList ids);
    // addAll()'s write, put into the caller's batch instead of committed. Synchronous: commit the
    // batch without waiting in between, so that no queued change can come between read and write.
    static void stageAddAll(PreferenceBatch& batch, const QStringList& ids);
    // Gives every favourite that is a key of `moves` its new id, in its place.
    static void stageCarry(PreferenceBatch& batch, const QHash<QString, QString>& moves);
    // Removes every id given and writes.
    static QCoro::Task<void> removeAll(QStringList ids);
};
