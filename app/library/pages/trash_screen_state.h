#pragma once

// The state of the recycle-bin page (TrashScreen.qml): the videos in the trash (the phone's
// media store, or this desktop's freedesktop trash through the host) with their size and the
// days until the platform empties them, or, for a trash kept until emptied, when they were
// deleted; restored or deleted for good one by one or all at once ("Delete forever" asks once,
// counting them all, unless the system asks itself). A restore that leaves some behind says
// "Couldn't restore all of them". Opened by openRecycleBin when the platform serves the trash.
//
// Loads run when the page is created and after every change; they may overlap and each takes an
// async::Generation, so only the latest started applies. Owns: the list shown. UI thread.

#include "app/library/trashed_video.h"

#include "app/async/alive_guard.h"
#include "app/async/generation.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppStrings;

class TrashScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    // One map per video: { id, name, subtitle }; built once per load, as a trash may hold
    // thousands.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed FINAL)
    // The number of rows, for what only needs to know whether there are any.
    Q_PROPERTY(int count READ count NOTIFY changed FINAL)

public:
    explicit TrashScreenState(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    const QList<TrashedVideo>& videos() const { return m_videos; }
    const QVariantList& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

    QCoro::Task<void> load();
    // The row's video, or every listed one for -1.
    Q_INVOKABLE void restore(int row);
    Q_INVOKABLE void deleteForever(int row);
    QCoro::Task<void> restoreVideos(QList<TrashedVideo> videos);
    QCoro::Task<void> deleteForeverVideos(QList<TrashedVideo> videos);

    // The whole days from now until the expiry, counted down; 0 once it has passed.
    static int daysLeft(const QDateTime& expires, const QDateTime& now);
    // The size, then " • " and the days left when the expiry is known, else " • Deleted " and
    // the deletion time ("2024-03-03 09:05") when that is known.
    static QString describe(const TrashedVideo& video, const QDateTime& now,
                            const AppStrings& texts);

    // QQmlParserStatus
    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();

private:
    QList<TrashedVideo> pick(int row) const;
    QVariantList rowsOf(const QList<TrashedVideo>& videos) const;

    bool m_loading = true;
    QList<TrashedVideo> m_videos;
    QVariantList m_rows;
    async::Generation m_loads;

    // Last: it dies first, so a coroutine resumed during destruction sees the state as gone.
    async::AliveGuard m_alive;
};
