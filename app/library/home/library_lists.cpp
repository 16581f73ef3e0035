/*
 * Pure calculations over the videos, recent entries and sizes: search matching, resume and
 * progress values, NEW marks, lookup and totals. Nothing is stored, and the current time is passed
 * in, so the same input gives the same result. The order of the recent entries matters: it sets
 * the order of "Continue watching" and which entry gives a video's progress.
 */
#include "app/library/home/library_lists.h"

#include <algorithm>

QString LibraryLists::query(const QString& searchText) {
    return searchText.trimmed().toLower();
}

// The query must already have passed through query(): only the text is lower-cased here, so a raw
// "Cat" would not match "My cat". A missing text counts as empty and matches only the empty query.
bool LibraryLists::matches(const QString& query, const std::optional<QString>& text) {
    if (query.isEmpty()) {
        return true;
    }
    return text.value_or(QString()).toLower().contains(query);
}

QList<ContinueWatchingItem>
LibraryLists::continueWatching(const QList<RecentEntry>& recents,
                               const QHash<QString, MediaAssetPtr>& assetsById) {
    QList<ContinueWatchingItem> items;
    for (const RecentEntry& entry : recents) {
        // The limit counts the items taken, not the entries read, so skipped entries don't use up
        // places.
        if (items.size() >= kContinueMax) {
            break;
        }
        const auto video = assetsById.constFind(entry.assetId);
        // Drops videos no longer in the library, entries without a usable duration (which also
        // avoids dividing by zero) and those barely started.
        if (video == assetsById.constEnd() || entry.dur <= 0 ||
            entry.pos <= kContinueMinPositionMs) {
            continue;
        }
        const double fraction = static_cast<double>(entry.pos) / static_cast<double>(entry.dur);
        // Nearly finished videos are left out. A position of 30,000 in a duration of 120,000 gives
        // 0.25.
        if (fraction >= kContinueMaxFraction) {
            continue;
        }
        items.append(ContinueWatchingItem{*video, fraction});
    }
    return items;
}

QHash<QString, double> LibraryLists::progressById(const QList<RecentEntry>& recents) {
    QHash<QString, double> progress;
    for (const RecentEntry& entry : recents) {
        // The first usable entry of a video wins; an earlier one without a duration doesn't block
        // a later one.
        if (entry.dur <= 0 || progress.contains(entry.assetId)) {
            continue;
        }
        const double fraction = static_cast<double>(entry.pos) / static_cast<double>(entry.dur);
        // A position past the end, such as 120 of 100, gives 1.0 rather than 1.2, and a negative
        // one gives 0.
        progress.insert(entry.assetId, std::clamp(fraction, 0.0, 1.0));
    }
    return progress;
}

QSet<QString> LibraryLists::newIds(const QList<MediaAssetPtr>& videos,
                                   const QList<RecentEntry>& recents, const QDateTime& now) {
    QSet<QString> opened;
    for (const RecentEntry& entry : recents) {
        opened.insert(entry.assetId);
    }
    const qint64 cutoff = now.toSecsSinceEpoch() - kNewWindowSeconds;
    QSet<QString> ids;
    for (const MediaAssetPtr& video : videos) {
        // A video with no creation time counts as created at 0, the epoch, and so as old. One
        // created exactly at the cutoff isn't new either.
        if (video->createdSeconds.value_or(0) > cutoff && !opened.contains(video->id)) {
            ids.insert(video->id);
        }
    }
    return ids;
}

QHash<QString, MediaAssetPtr> LibraryLists::assetsById(const QList<MediaAssetPtr>& videos) {
    QHash<QString, MediaAssetPtr> index;
    index.reserve(videos.size());
    for (const MediaAssetPtr& video : videos) {
        // If two videos share an id, the later one replaces the earlier.
        index.insert(video->id, video);
    }
    return index;
}

qint64 LibraryLists::totalSize(const QList<MediaAssetPtr>& videos, const Sizes& sizes) {
    qint64 total = 0;
    for (const MediaAssetPtr& video : videos) {
        // A video whose size isn't known adds 0, so the total can be lower than the real one.
        total += sizes.value(video->id, 0);
    }
    return total;
}

QStringList LibraryLists::emptyCreatedFolders(const QStringList& created,
                                              const QHash<QString, QString>& folderPaths) {
    QSet<QString> existing;
    for (const QString& path : folderPaths) {
        // Paths are compared without regard to case: a created "D:/Clips" counts as existing when
        // a folder has "d:/clips". The result keeps the created path's own spelling and order.
        existing.insert(path.toLower());
    }
    QStringList empty;
    for (const QString& path : created) {
        if (!existing.contains(path.toLower())) {
            empty.append(path);
        }
    }
    return empty;
}
