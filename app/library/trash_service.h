#pragma once

// The trash of the library's videos: list, restore or move into it, delete for good. Every
// operation asks the files channel: on the phone the media store's trash (platform level 30 and
// higher), on this desktop the host over the freedesktop trash, where the listing is of the
// trashed files that came from the library's video folders and have a video extension (the
// folders and extensions go with the call), and a restore makes the next library load scan
// again. Failures are never reported: each call yields its neutral value. Static; UI thread.

#include "app/library/trashed_video.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QStringList>

class TrashService {
public:
    // Whether the platform serves this trash: this desktop's host, or the phone from platform
    // level 30.
    static QCoro::Task<bool> served();
    // The trashed videos; empty on no reply or any failure, also when one entry does not convert.
    static QCoro::Task<QList<TrashedVideo>> trashed();
    // Moves the videos into the trash (true) or restores them (false); the ids changed.
    static QCoro::Task<QStringList> setTrashed(QStringList ids, bool trashed);
    // Deletes the videos for good; the ids deleted, which are first forgotten by the library's
    // stores (LibraryStores::forgetVideos, as LibraryService::forgetVideos does).
    static QCoro::Task<QStringList> deleteForever(QStringList ids);
};
