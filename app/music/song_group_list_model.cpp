/*
 * Holds a flat list of song groups and serves it to a view by role. setGroups compares the new
 * keys with the old ones and either refreshes the rows in place or resets the model. data reads
 * through at, which turns a bad row into null and so into an empty value.
 */
#include "app/music/song_group_list_model.h"

#include "app/l10n/app_strings.h"

#include <QStringList>

SongGroupListModel::SongGroupListModel(QObject* parent) : QAbstractListModel(parent) {}

void SongGroupListModel::setGroups(QList<SongGroup> groups) {
    // The four-iterator std::equal also compares the lengths, so equal keys mean an equal count
    // and no countChanged is due.
    const bool sameKeys =
        std::equal(groups.cbegin(), groups.cend(), m_groups.cbegin(), m_groups.cend(),
                   [](const SongGroup& a, const SongGroup& b) { return a.key == b.key; });
    if (sameKeys) {
        m_groups = std::move(groups);
        // With no rows there is no first or last index to name, so two empty lists pass without a
        // signal.
        if (!m_groups.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(count() - 1));
        }
        return;
    }
    const int before = count();
    beginResetModel();
    m_groups = std::move(groups);
    endResetModel();
    // 12 albums replaced by 12 others reset the rows without this signal.
    if (before != count()) {
        Q_EMIT countChanged();
    }
}

const SongGroup* SongGroupListModel::at(int row) const {
    return row >= 0 && row < count() ? &m_groups[row] : nullptr;
}

QString SongGroupListModel::subtitleOf(const SongGroup& group) {
    QStringList parts;
    if (group.subtitle && !group.subtitle->isEmpty()) {
        parts.append(*group.subtitle);
    }
    parts.append(AppStrings::current().songCount(int(group.songs.size())));
    return parts.join(QStringLiteral(" • "));
}

int SongGroupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SongGroupListModel::data(const QModelIndex& index, int role) const {
    const SongGroup* group = at(index.isValid() ? index.row() : -1);
    if (group == nullptr) {
        return {};
    }
    switch (role) {
    case KeyRole:
        return group->key;
    case NameRole:
        return group->name;
    case SubtitleRole:
        return subtitleOf(*group);
    case CoverIdRole:
        return group->songs.isEmpty() ? QString() : group->songs.first()->id;
    default:
        return {};
    }
}

QHash<int, QByteArray> SongGroupListModel::roleNames() const {
    return {{KeyRole, "groupKey"},
            {NameRole, "name"},
            {SubtitleRole, "subtitle"},
            {CoverIdRole, "coverId"}};
}
