#pragma once

// The music queue as a list for the screens: one row per entry in play order with its title,
// artist, duration and whether it is the current one. When the controller's queue changes the
// model works out what happened from the old and new lists (rows removed, moved, inserted, texts
// changed) and announces just that, never a reset, so a list keeps its place and its delegates.
// Each row has a key that stays with it while it moves and differs between two rows of the same
// song.
//
// Owns: the rows last read. Reads the controller (MusicController::instance() when made from
// QML), which must outlive it. UI thread.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class MusicController;

class MusicQueueModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        ArtistRole,
        // In milliseconds; 0 when unknown.
        DurationRole,
        CurrentRole,
        // Unique among the rows, kept while the row moves.
        KeyRole,
        SongIdRole,
    };
    Q_ENUM(Role)

    explicit MusicQueueModel(QObject* parent = nullptr);
    explicit MusicQueueModel(MusicController& controller, QObject* parent = nullptr);
    ~MusicQueueModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row's key, or 0 outside the list (tests and drags).
    Q_INVOKABLE qint64 keyAt(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        QString id;
        qint64 key = 0;
        QString title;
        QString artist;
        qint64 durationMs = 0;
        bool current = false;
    };

    void sync();
    Row rowOf(int entry) const;

    MusicController& m_controller;
    QList<Row> m_rows;
    qint64 m_nextKey = 1;
};
