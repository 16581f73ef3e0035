#pragma once

// What one library load gathered for the home screen, applied in one state change: the videos
// and recent entries without those of hidden folders, every folder (hidden ones included), the
// created folders that hold no video, the hidden folder and video ids, the favourites, the video
// playlists, the sizes and the sort order in force. A plain value.

#include "app/library/library_sort_order.h"
#include "app/library/playlist.h"
#include "app/library/recent_entry.h"
#include "app/models/media_asset.h"
#include "app/models/media_folder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct LibrarySnapshot {
    QList<MediaAssetPtr> videos;
    QList<MediaFolderPtr> folders;
    QStringList emptyCreatedFolders;
    QList<RecentEntry> recents;
    QSet<QString> hiddenFolderIds;
    QSet<QString> hiddenAssetIds;
    QSet<QString> favoriteIds;
    QList<Playlist> playlists;
    QHash<QString, qint64> sizes;
    LibrarySortOrder sortOrder = LibrarySortOrder::dateNewest;
};
