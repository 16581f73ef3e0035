/*
 * Matches the items of each playlist against the library by id and stores the outcome as rows,
 * which data() and playlistAt() read until the next setPlaylists. The rows hold their own
 * playlists, so the lists passed in need not outlive the call.
 */
#include "app/library/home/playlist_list_model.h"

#include "app/l10n/app_strings.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_requests.h"

PlaylistListModel::PlaylistListModel(QObject* parent) : QAbstractListModel(parent) {}

int PlaylistListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and the rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QVariant PlaylistListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) {
        return {};
    }
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.playlist.id;
    case NameRole:
        return row.playlist.name;
    case CountTextRole:
        return AppStrings::current().videoCount(row.videos);
    case PictureKeyRole:
        if (!row.first) {
            return QString();
        }
        ThumbnailRequests::instance().remember(row.first);
        return ThumbnailCache::keyFor(*row.first);
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistListModel::roleNames() const {
    return {{IdRole, "playlistId"},
            {NameRole, "name"},
            {CountTextRole, "countText"},
            {PictureKeyRole, "pictureKey"}};
}

std::optional<Playlist> PlaylistListModel::playlistAt(int row) const {
    if (row < 0 || row >= count()) {
        return std::nullopt;
    }
    return m_rows.at(row).playlist;
}

void PlaylistListModel::setPlaylists(const QList<Playlist>& playlists,
                                     const QHash<QString, MediaAssetPtr>& videosById) {
    QList<Row> rows;
    rows.reserve(playlists.size());
    for (const Playlist& playlist : playlists) {
        Row row{playlist, 0, nullptr};
        for (const QString& item : playlist.items) {
            // Ids are looked up in item order, and a repeated id counts each time: items a, x, b,
            // a with only a and b in the library give 3 videos and a as the first.
            const auto video = videosById.constFind(item);
            if (video == videosById.constEnd()) {
                continue;
            }
            ++row.videos;
            if (!row.first) {
                row.first = *video;
            }
        }
        rows.append(std::move(row));
    }
    // A reset makes views rebuild their delegates and invalidates model indexes, so equal rows
    // leave the model untouched.
    if (rows == m_rows) {
        return;
    }
    // Taken before the rows are replaced, since count() reads m_rows.
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (count() != before) {
        Q_EMIT countChanged();
    }
}
