/*
 * Serves a flat list of playlist rows to QML, replaced as a whole by setRows(). Delegates reach
 * the fields through the names in roleNames(), so these strings must match the QML.
 */
#include "app/music/music_playlist_list_model.h"

#include "app/l10n/app_strings.h"

MusicPlaylistListModel::MusicPlaylistListModel(QObject* parent) : QAbstractListModel(parent) {}

void MusicPlaylistListModel::setRows(QList<Row> rows) {
    // Equal rows cause no reset, which would make views rebuild their delegates.
    if (rows == m_rows) {
        return;
    }
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // A rename alone resets the model but leaves the count signal silent.
    if (before != count()) {
        Q_EMIT countChanged();
    }
}

int MusicPlaylistListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant MusicPlaylistListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const Row& row = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return row.id;
    case NameRole:
        return row.name;
    case CountTextRole:
        return AppStrings::current().songCount(row.songs);
    case CoverIdsRole:
        return row.coverIds;
    default:
        return {};
    }
}

QHash<int, QByteArray> MusicPlaylistListModel::roleNames() const {
    return {{IdRole, "playlistId"},
            {NameRole, "name"},
            {CountTextRole, "countText"},
            {CoverIdsRole, "coverIds"}};
}
