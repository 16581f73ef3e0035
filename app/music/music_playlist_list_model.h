#pragma once

// The rows of the music tab's playlist list: per music playlist its id, name, the number of its
// songs that are in the library and the first four of those (the collage's covers).
//
// Owns: the rows. UI thread.

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class MusicPlaylistListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the music tab")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        CountTextRole, // "1 song", "n songs"
        CoverIdsRole,  // the first four library songs' ids
    };

    struct Row {
        QString id;
        QString name;
        int songs = 0;
        QStringList coverIds;
        bool operator==(const Row&) const = default;
    };

    explicit MusicPlaylistListModel(QObject* parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }

    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};
