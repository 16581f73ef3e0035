#pragma once

// The bookmarks sheet of a library video while it is open: the video's bookmarks as the store
// last answered (ascending), whether an answer has come, and the position its add row offers,
// read from the player when the sheet opens and at each reload (it does not follow playback).
// Adding and deleting wait for the store, then reload. The bookmarks live in VideoMemoryStore.
//
// Made by PlayerSheets for each opening; the player outlives it. UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class AbstractMediaPlayer;

class BookmarksSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen opens its bookmarks")

    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY changed)
    // Each bookmark: { "ms": position, "text": its time }.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    BookmarksSheet(QString videoId, AbstractMediaPlayer& player, QObject* parent = nullptr);

    const QString& videoId() const { return m_videoId; }
    bool loaded() const { return m_loaded; }
    const QList<std::chrono::milliseconds>& bookmarks() const { return m_bookmarks; }
    std::chrono::milliseconds addPosition() const { return m_addPosition; }
    QString addLabel() const;
    QVariantList rows() const;

    // Reads the store again and the player's position for the add row.
    QCoro::Task<void> reload();
    QCoro::Task<void> add();
    QCoro::Task<void> remove(std::chrono::milliseconds position);
    Q_INVOKABLE void addAtPosition();
    Q_INVOKABLE void removeAt(double positionMs);

Q_SIGNALS:
    void changed();

private:
    QString m_videoId;
    AbstractMediaPlayer& m_player;
    QList<std::chrono::milliseconds> m_bookmarks;
    bool m_loaded = false;
    std::chrono::milliseconds m_addPosition{0};
    async::AliveGuard m_alive; // last: dies first
};
