#pragma once

// The phone media store's trash (platform level 30 and higher): list, restore or move into it,
// delete for good. Every operation asks the files channel; nothing answers it on this build, so
// each yields an empty list here. Failures are never reported: each call yields its neutral
// value. Static; UI thread.

#include "app/library/trashed_video.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QStringList>

class TrashService {
public:
    // The trashed videos; empty on no reply or any failure, also when one entry does not convert.
    static QCoro::Task<QList<TrashedVideo>> trashed();
    // Moves the videos into the trash (true) or restores them (false); the ids changed.
    static QCoro::Task<QStringList> setTrashed(QStringList ids, bool trashed);
    // Deletes the videos for good; the ids deleted, which are first forgotten by the library's
    // stores (LibraryStores::forgetVideos, as LibraryService::forgetVideos does).
    static QCoro::Task<QStringList> deleteForever(QStringList ids);
};
