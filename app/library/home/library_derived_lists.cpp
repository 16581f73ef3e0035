/*
 * Computes each derived list on first request and keeps it in an optional until a clear method
 * empties it. The library, query and order passed in are not compared with those of the kept
 * result, so the owner must clear after a change or it gets the old list. Returned references
 * point into these optionals and hold only until the matching clear. Some lists build on others:
 * the byte total on the visible videos, "Continue watching" on the index by id.
 */
#include "app/library/home/library_derived_lists.h"

QList<MediaAssetPtr> LibraryDerivedLists::filtered(const LibrarySnapshot& library,
                                                   const QString& query, LibrarySortOrder order,
                                                   const QSet<QString>* only) {
    // A null id set means every video; otherwise a video needs both its id in the set and a
    // matching title. Sorting comes last, so only the matches are sorted.
    QList<MediaAssetPtr> list;
    if (only == nullptr) {
        list.reserve(library.videos.size());
    }
    for (const MediaAssetPtr& video : library.videos) {
        if ((only == nullptr || only->contains(video->id)) &&
            LibraryLists::matches(query, video->title)) {
            list.append(video);
        }
    }
    m_sort(order, list, library.sizes);
    return list;
}

const QList<MediaAssetPtr>& LibraryDerivedLists::visibleAll(const LibrarySnapshot& library,
                                                            const QString& query,
                                                            LibrarySortOrder order) {
    if (!m_visibleAll) {
        m_visibleAll = filtered(library, query, order, nullptr);
    }
    return *m_visibleAll;
}

qint64 LibraryDerivedLists::visibleBytes(const LibrarySnapshot& library, const QString& query,
                                         LibrarySortOrder order) {
    // The total is also recomputed when the visible list is missing, so it can't outlive the list
    // it was summed from.
    if (!m_visibleAll || !m_visibleBytes) {
        m_visibleBytes = LibraryLists::totalSize(visibleAll(library, query, order), library.sizes);
    }
    return *m_visibleBytes;
}

const QList<MediaAssetPtr>& LibraryDerivedLists::favorites(const LibrarySnapshot& library,
                                                           const QString& query,
                                                           LibrarySortOrder order) {
    if (!m_favorites) {
        m_favorites = filtered(library, query, order, &library.favoriteIds);
    }
    return *m_favorites;
}

const QList<ContinueWatchingItem>&
LibraryDerivedLists::continueWatching(const LibrarySnapshot& library) {
    if (!m_continueWatching) {
        // Fills the index by id as well if it isn't there yet.
        m_continueWatching = LibraryLists::continueWatching(library.recents, assetsById(library));
    }
    return *m_continueWatching;
}

const QHash<QString, double>& LibraryDerivedLists::progressById(const LibrarySnapshot& library) {
    if (!m_progressById) {
        m_progressById = LibraryLists::progressById(library.recents);
    }
    return *m_progressById;
}

const QSet<QString>& LibraryDerivedLists::newIds(const LibrarySnapshot& library) {
    if (!m_newIds) {
        // The clock is read only here, so a video doesn't lose its NEW mark as time passes until
        // the marks are cleared.
        m_newIds = LibraryLists::newIds(library.videos, library.recents, m_now());
    }
    return *m_newIds;
}

const QHash<QString, MediaAssetPtr>&
LibraryDerivedLists::assetsById(const LibrarySnapshot& library) {
    if (!m_assetsById) {
        m_assetsById = LibraryLists::assetsById(library.videos);
    }
    return *m_assetsById;
}

void LibraryDerivedLists::clearAll() {
    // The index by id depends on the videos alone, so it is emptied here and kept by the two
    // narrower clears.
    clearSearched();
    clearRecents();
    m_assetsById.reset();
}

void LibraryDerivedLists::clearSearched() {
    m_visibleAll.reset();
    // Must go with the list: if visibleAll() refilled the list first, visibleBytes() would find
    // both present and return the old total.
    m_visibleBytes.reset();
    m_favorites.reset();
}

void LibraryDerivedLists::clearRecents() {
    // The NEW marks belong here too, since opening a video adds a recent entry that ends its mark.
    m_continueWatching.reset();
    m_progressById.reset();
    m_newIds.reset();
}
