#pragma once

// The rows of a list view as maps of named values, one role per name given at construction, so
// the view asks only for the rows it shows instead of taking the whole list into JavaScript on
// every change. A new list that leaves the rows as they were changes nothing; one that only
// adds rows after them inserts those (the view keeps its place); any other replaces the rows.
// Owned by the state that fills it; UI thread.

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantList>

class VariantRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit VariantRowModel(QList<QByteArray> names, QObject* parent = nullptr);

    // Each row a QVariantMap with (some of) the names as keys.
    void setRows(const QVariantList& rows);
    const QVariantList& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<QByteArray> m_names;
    QVariantList m_rows;
};
