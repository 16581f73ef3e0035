#pragma once

// The state of the playlist page (PlaylistScreen.qml): one video playlist, played in order or
// shuffled, from any entry, reordered by dragging and pruned entry by entry. The page shows the
// playlist's videos that the library list of its route holds, in playlist order; ids without a
// video there (deleted videos, videos of hidden folders) stay in the stored playlist and move to
// its end at the first reorder.
//
// Owns: the rows shown (a VideoListModel that a drag moves row by row, never resetting) and the
// stored ids as last read. Reads and writes PlaylistStore::videos. After each wait its coroutines
// check that the state still exists. UI thread.

#include "app/library/grid/video_list_model.h"
#include "app/library/pages/playlist_route.h"

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class PlaylistScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(PlaylistRoute* route READ route WRITE setRoute NOTIFY changed FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name NOTIFY changed FINAL)
    Q_PROPERTY(VideoListModel* videos READ videos CONSTANT FINAL)

public:
    explicit PlaylistScreenState(QObject* parent = nullptr);

    PlaylistRoute* route() const { return m_route; }
    void setRoute(PlaylistRoute* route);
    bool loading() const { return m_loading; }
    const QString& name() const { return m_name; }
    VideoListModel* videos() { return &m_rows; }
    // The playlist's items as stored, in order.
    const QStringList& ids() const { return m_ids; }

    // Reads the playlist; asks to close the page (closeRequested) when it no longer exists.
    QCoro::Task<void> load();
    Q_INVOKABLE void reload();
    // Plays the rows from the index, shuffled or in order.
    Q_INVOKABLE void play(int index, bool shuffle = false);
    // A drag step: the dragged row moves to `to` on screen at once; nothing is stored until the
    // drag ends with reorder().
    Q_INVOKABLE void dragMove(int from, int to);
    // The end of a drag of the row first at `oldIndex`; `newIndex` is counted before the row was
    // taken out (so dropping below the last row gives the row count). Stores the new order
    // without waiting for the store.
    Q_INVOKABLE void reorder(int oldIndex, int newIndex);
    // Takes the row's video out of the playlist (every occurrence of its id).
    Q_INVOKABLE void remove(int row);
    QCoro::Task<void> removeTask(int row);

    // The stored order after a reorder: the ids shown in their order, then the stored ids that
    // are not shown, in stored order.
    static QStringList storedOrder(const QStringList& shown, const QStringList& stored);

    // QQmlParserStatus
    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    // The playlist is gone: the page should leave.
    void closeRequested();

private:
    QStringList shownIds() const;

    QPointer<PlaylistRoute> m_route;
    QString m_playlistId;
    QHash<QString, MediaAssetPtr> m_byId;
    bool m_loading = true;
    QString m_name;
    QStringList m_ids;
    VideoListModel m_rows;
    bool m_completed = false;

    // Last: it dies first, so a coroutine resumed during destruction sees the state as gone.
    async::AliveGuard m_alive;
};
