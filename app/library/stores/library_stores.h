#pragma once

// What the library's stores do together when videos are gone for good: every store that keeps
// something per video forgets them. Called by LibraryService (deletion) and TrashService
// (deleting from the trash), so neither has to reach the other for it. Static; UI thread.

#include <qcoro/qcorotask.h>

#include <QStringList>

class LibraryStores {
public:
    LibraryStores() = delete;

    // Removes the ids from favourites, recent videos, video playlists and per-video memory, in
    // that order. A failing store does not keep the later ones from forgetting; the first
    // failure is rethrown after all four ran.
    static QCoro::Task<void> forgetVideos(QStringList ids);
};
