/*
 * Turns each new list handed to setRows() into the narrowest change signal it can justify: none,
 * an insertion at the end, or a full reset. Roles are numbered by a name's position in m_names, so
 * roleNames() and data() must keep the same offset.
 */
#include "app/network/variant_row_model.h"

#include <QVariantMap>

#include <algorithm>

VariantRowModel::VariantRowModel(QList<QByteArray> names, QObject* parent)
    : QAbstractListModel(parent), m_names(std::move(names)) {}

void VariantRowModel::setRows(const QVariantList& rows) {
    // Rows made once and shared compare by their shared data, so this costs little.
    const qsizetype kept = std::min(rows.size(), m_rows.size());
    // Only the shared length is compared. Holding [a, b] and given [a, b, c], kept is 2 and row 2
    // alone is inserted; given [a], the prefix matches but the list is shorter, so it resets.
    const bool prefix = std::equal(m_rows.cbegin(), m_rows.cbegin() + kept, rows.cbegin());
    if (prefix && rows.size() == m_rows.size()) {
        return;
    }
    if (prefix && rows.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
        m_rows = rows;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int VariantRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VariantRowModel::data(const QModelIndex& index, int role) const {
    // Undoes the numbering of roleNames(): Qt::UserRole + 1 gives 0. Built-in roles such as
    // Qt::DisplayRole come out negative and get an empty value.
    const int name = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || name < 0 || name >= m_names.size()) {
        return {};
    }
    return m_rows[index.row()].toMap().value(QString::fromLatin1(m_names[name]));
}

QHash<int, QByteArray> VariantRowModel::roleNames() const {
    QHash<int, QByteArray> roles;
    for (int i = 0; i < m_names.size(); ++i) {
        roles.insert(Qt::UserRole + 1 + i, m_names[i]);
    }
    return roles;
}
