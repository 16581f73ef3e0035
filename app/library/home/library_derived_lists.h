#pragma once

// The six lists the home screen derives from its loaded library, each computed on first use
// after it was cleared and then kept: the visible videos (search match, sorted), the favourite
// videos (search match, sorted), "Continue watching", the watched fractions, the NEW marks and
// the index by id. The owner clears what a change makes stale. UI thread.

#include "app/library/home/library_lists.h"
#include "app/library/home/library_snapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class LibraryDerivedLists {
public:
    // Sorts in place by the order (sizes by id, for the size orders).
    using Sorter =
        std::function<void(LibrarySortOrder, QList<MediaAssetPtr>&, const LibraryLists::Sizes&)>;
    using Clock = std::function<QDateTime()>;

    LibraryDerivedLists(Sorter sort, Clock now) : m_sort(std::move(sort)), m_now(std::move(now)) {}

    // The inputs: the library, the search query (trimmed, lower-cased) and the sort order.
    const QList<MediaAssetPtr>& visibleAll(const LibrarySnapshot& library, const QString& query,
                                           LibrarySortOrder order);
    const QList<MediaAssetPtr>& favorites(const LibrarySnapshot& library, const QString& query,
                                          LibrarySortOrder order);
    // The total size of the visible videos (the summary line's); kept with them.
    qint64 visibleBytes(const LibrarySnapshot& library, const QString& query,
                        LibrarySortOrder order);
    const QList<ContinueWatchingItem>& continueWatching(const LibrarySnapshot& library);
    const QHash<QString, double>& progressById(const LibrarySnapshot& library);
    const QSet<QString>& newIds(const LibrarySnapshot& library);
    const QHash<QString, MediaAssetPtr>& assetsById(const LibrarySnapshot& library);

    // All six (a load, a sort order).
    void clearAll();
    // The two search-filtered lists (a search text).
    void clearSearched();
    void clearFavorites() { m_favorites.reset(); }
    // The three that the recent entries feed.
    void clearRecents();

private:
    QList<MediaAssetPtr> filtered(const LibrarySnapshot& library, const QString& query,
                                  LibrarySortOrder order, const QSet<QString>* only);

    Sorter m_sort;
    Clock m_now;
    std::optional<QList<MediaAssetPtr>> m_visibleAll;
    std::optional<qint64> m_visibleBytes;
    std::optional<QList<MediaAssetPtr>> m_favorites;
    std::optional<QList<ContinueWatchingItem>> m_continueWatching;
    std::optional<QHash<QString, double>> m_progressById;
    std::optional<QSet<QString>> m_newIds;
    std::optional<QHash<QString, MediaAssetPtr>> m_assetsById;
};
