#pragma once

// What the library's stores do together when videos are gone for good: every store that keeps
// something per video forgets them. Called by LibraryService (deletion) and TrashService
// (deleting from the trash), so neither has to reach the other for it. Static; UI thread.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>
#include <QStringList>

class LibraryStores {
public:
    LibraryStores() = delete;

    // Removes the ids from favourites, recent videos, video playlists and per-video memory, in
    // that order. A failing store does not keep the later ones from forgetting; the first
    // failure is rethrown after all four ran.
    static QCoro::Task<void> forgetVideos(QStringList ids);

    // The videos got new ids (their files were moved or renamed: old id -> new id): favourites,
    // recent videos with their resume positions, video playlists and per-video memory carry
    // each entry to its new id, all in one transaction, so either every store follows or none
    // does (then it throws PreferenceWriteError).
    static QCoro::Task<void> carryVideos(QHash<QString, QString> moves);
};
