/*
 * Answers a view's questions role by role from one list of videos and five tables of marks keyed
 * by asset id. data() looks a mark up at the moment of the call, so marks may arrive before or
 * after the videos and survive a new list. List changes run between the begin and end calls of
 * QAbstractListModel; mark setters compare, store, then announce through rowsChanged the roles
 * that depend on the mark. A new role therefore needs its place in the enum, in data(), in
 * roleNames() and in the setter of its source.
 */
#include "app/library/grid/video_list_model.h"

#include "app/l10n/app_strings.h"
#include "app/library/format_bytes.h"
#include "app/library/grid/video_grid.h"
#include "app/library/grid/video_list_tile.h"
#include "app/library/grid/video_thumbnail.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_requests.h"

#include <optional>

VideoListModel::VideoListModel(QObject* parent) : QAbstractListModel(parent) {}

int VideoListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant VideoListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_videos.size()) {
        return {};
    }
    const MediaAssetPtr& video = m_videos.at(index.row());
    switch (role) {
    case AssetIdRole:
        return video->id;
    case TitleRole:
        return video->title && !video->title->isEmpty() ? *video->title
                                                        : AppStrings::current().untitledVideo();
    case ThumbnailKeyRole:
        // The picture's loader finds the asset of the key only while a row shows it.
        ThumbnailRequests::instance().remember(video);
        // remember() has run by now, so the asset is known before a view holds a key to ask a
        // picture for.
        return ThumbnailCache::keyFor(*video);
    case LengthTextRole:
        return VideoThumbnail::lengthText(video->durationSeconds);
    case ProgressRole:
        // -1 tells "no entry" from 0.0, a stored fraction at the very start. With 0.97 stored, the
        // three progress roles give 0.97, true and 0.97; with no entry they give -1, false and 0.
        return m_progress.value(video->id, -1.0);
    case WatchedRole: {
        const auto found = m_progress.constFind(video->id);
        return found != m_progress.constEnd() && VideoThumbnail::isWatched(*found);
    }
    case BarFractionRole:
        return VideoThumbnail::barFraction(m_progress.value(video->id, 0.0));
    case IsNewRole:
        return m_newIds.contains(video->id);
    case SizeTextRole: {
        const auto found = m_sizes.constFind(video->id);
        // An unknown size gives an empty text, which a stored 0 does not share: that one goes
        // through formatBytes.
        return found != m_sizes.constEnd() ? formatBytes(*found) : QString();
    }
    case DescriptionRole: {
        const auto found = m_sizes.constFind(video->id);
        return VideoListTile::describe(
            *video, found != m_sizes.constEnd() ? std::optional<qint64>(*found) : std::nullopt);
    }
    case FavoriteRole:
        return m_favoriteIds.contains(video->id);
    case SelectedRole:
        return m_selectedIds.contains(video->id);
    case HeroTagRole:
        return VideoGrid::heroTagFor(m_heroPrefix, *video);
    default:
        return {};
    }
}

QHash<int, QByteArray> VideoListModel::roleNames() const {
    return {
        {AssetIdRole, "assetId"},           {TitleRole, "title"},
        {ThumbnailKeyRole, "thumbnailKey"}, {LengthTextRole, "lengthText"},
        {ProgressRole, "progress"},         {WatchedRole, "watched"},
        {BarFractionRole, "barFraction"},   {IsNewRole, "isNew"},
        {SizeTextRole, "sizeText"},         {DescriptionRole, "description"},
        {FavoriteRole, "favorite"},         {SelectedRole, "selected"},
        {HeroTagRole, "heroTag"},
    };
}

MediaAssetPtr VideoListModel::videoAt(int row) const {
    return row >= 0 && row < m_videos.size() ? m_videos.at(row) : nullptr;
}

void VideoListModel::setVideos(QList<MediaAssetPtr> videos) {
    const int before = count();
    beginResetModel();
    m_videos = std::move(videos);
    endResetModel();
    // Signalled after the reset, so listeners read the new list; a list of equal length changes no
    // count and stays silent here.
    if (count() != before) {
        Q_EMIT countChanged();
    }
}

bool VideoListModel::moveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= count() || to >= count() || from == to) {
        return false;
    }
    // beginMoveRows counts the destination before the row is taken out.
    if (!beginMoveRows({}, from, from, {}, to > from ? to + 1 : to)) {
        return false;
    }
    // With rows A B C D, moving 0 to 2 gives beginMoveRows 3, the gap before D, while QList::move
    // takes the final index 2 and yields B C A D. Without the + 1, a move down by one row would
    // name the row's own place and be refused.
    m_videos.move(from, to);
    endMoveRows();
    return true;
}

bool VideoListModel::removeRowAt(int row) {
    if (row < 0 || row >= count()) {
        return false;
    }
    beginRemoveRows({}, row, row);
    m_videos.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
    return true;
}

void VideoListModel::setHeroPrefix(const QString& prefix) {
    if (prefix != m_heroPrefix) {
        m_heroPrefix = prefix;
        rowsChanged({HeroTagRole});
    }
}

void VideoListModel::setProgress(QHash<QString, double> progress) {
    if (progress != m_progress) {
        m_progress = std::move(progress);
        rowsChanged({ProgressRole, WatchedRole, BarFractionRole});
    }
}

void VideoListModel::setNewIds(QSet<QString> ids) {
    if (ids != m_newIds) {
        m_newIds = std::move(ids);
        rowsChanged({IsNewRole});
    }
}

void VideoListModel::setSizes(Sizes sizes) {
    if (sizes != m_sizes) {
        m_sizes = std::move(sizes);
        // The description contains the size text, so both roles change together.
        rowsChanged({SizeTextRole, DescriptionRole});
    }
}

void VideoListModel::setFavoriteIds(QSet<QString> ids) {
    if (ids != m_favoriteIds) {
        m_favoriteIds = std::move(ids);
        rowsChanged({FavoriteRole});
    }
}

void VideoListModel::setSelectedIds(QSet<QString> ids) {
    if (ids != m_selectedIds) {
        m_selectedIds = std::move(ids);
        rowsChanged({SelectedRole});
    }
}

void VideoListModel::rowsChanged(const QList<int>& roles) {
    // With no rows there is no valid index to name. The range includes both ends: three rows give
    // 0 to 2.
    if (!m_videos.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(count() - 1), roles);
    }
}
