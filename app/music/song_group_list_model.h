#pragma once

// The rows of an album grid or an artist, genre or folder list: per group its key, name, the
// line under it (the group's subtitle and its number of songs) and the song whose cover stands
// for it. A list with the same keys only refreshes the texts; another one replaces the rows.
//
// Owns: the rows. UI thread.

#include "app/music/song_group.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class SongGroupListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a music screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        NameRole,
        SubtitleRole,
        CoverIdRole, // the first song's id; "" for a group without songs
    };

    explicit SongGroupListModel(QObject* parent = nullptr);

    void setGroups(QList<SongGroup> groups);
    const QList<SongGroup>& groups() const { return m_groups; }
    // The group at the row (none outside).
    const SongGroup* at(int row) const;

    int count() const { return int(m_groups.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "subtitle • n songs", or "n songs" for a group without a subtitle.
    static QString subtitleOf(const SongGroup& group);

Q_SIGNALS:
    void countChanged();

private:
    QList<SongGroup> m_groups;
};
