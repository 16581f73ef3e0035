#pragma once

// The derived lists of the home screen's video library: the search match, "Continue watching",
// the watched fractions, the NEW marks, the index by id, the summary size and the created
// folders that hold no video. Pure functions of their inputs; any thread.

#include "app/library/recent_entry.h"
#include "app/models/media_asset.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One tile of "Continue watching": the video and its watched fraction.
struct ContinueWatchingItem {
    MediaAssetPtr video;
    double fraction = 0;
};

class LibraryLists {
public:
    LibraryLists() = delete;

    using Sizes = QHash<QString, qint64>;

    // "Continue watching" takes positions beyond this, fractions below kContinueMaxFraction,
    // at most kContinueMax entries.
    static constexpr qint64 kContinueMinPositionMs = 5000;
    static constexpr double kContinueMaxFraction = 0.95;
    static constexpr int kContinueMax = 10;
    // A video created within this many seconds and never opened is NEW.
    static constexpr qint64 kNewWindowSeconds = 604800;

    // The search text trimmed and lower-cased: a text of blanks is no search.
    static QString query(const QString& searchText);
    // True for an empty query; otherwise when the lower-cased text (absent = empty) contains it.
    static bool matches(const QString& query, const std::optional<QString>& text);

    // Walks the recents in their order (newest first) and takes each whose video is in the
    // index, whose duration is above 0, whose position is above 5000 ms and whose fraction is
    // below 0.95; stops at 10.
    static QList<ContinueWatchingItem>
    continueWatching(const QList<RecentEntry>& recents,
                     const QHash<QString, MediaAssetPtr>& assetsById);

    // Position ÷ duration clamped to 0..1 for every recent entry with a duration above 0 (the
    // first entry of an id counts).
    static QHash<QString, double> progressById(const QList<RecentEntry>& recents);

    // The videos created strictly after now less 7 days (no creation time counts as 0) whose id
    // is not among the recents.
    static QSet<QString> newIds(const QList<MediaAssetPtr>& videos,
                                const QList<RecentEntry>& recents, const QDateTime& now);

    static QHash<QString, MediaAssetPtr> assetsById(const QList<MediaAssetPtr>& videos);

    // The sum of the videos' sizes (0 for an id without one).
    static qint64 totalSize(const QList<MediaAssetPtr>& videos, const Sizes& sizes);

    // The created folder paths whose lower-cased text is not the lower-cased path of an
    // existing folder.
    static QStringList emptyCreatedFolders(const QStringList& created,
                                           const QHash<QString, QString>& folderPaths);
};
