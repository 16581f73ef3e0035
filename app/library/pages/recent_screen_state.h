#pragma once

// The state of the recent page (RecentScreen.qml): the videos opened lately, newest first, each
// with how long ago it was opened and how far it was watched; played again by a tap, taken off
// the list one by one or all at once ("Clear all" asks first). Entries of videos in hidden
// folders are not shown and "Clear all" leaves them in the store.
//
// Owns: the entries shown and the index of the route's videos by id (built once). Reads and
// changes RecentStore; the clock is the stores' (StoreClock). After each wait its coroutines
// check that the state still exists. UI thread.

#include "app/library/pages/recent_route.h"
#include "app/library/recent_entry.h"

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppStrings;

class RecentScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(RecentRoute* route READ route WRITE setRoute NOTIFY changed FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    // One map per entry: { assetId, name, timeAgo, hasVideo, thumbnailKey, lengthText, showBar,
    // barValue }.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed FINAL)

public:
    explicit RecentScreenState(QObject* parent = nullptr);

    RecentRoute* route() const { return m_route; }
    void setRoute(RecentRoute* route);
    bool loading() const { return !m_entries.has_value(); }
    const QList<RecentEntry>& entries() const;
    QVariantList rows() const;

    QCoro::Task<void> load();
    Q_INVOKABLE void reload();
    // A tap on the row: plays its video, or says it is gone and drops the entry.
    Q_INVOKABLE void open(int row);
    QCoro::Task<void> openTask(int row);
    Q_INVOKABLE void remove(int row);
    QCoro::Task<void> removeTask(int row);
    // Asks, then takes every shown entry off the list.
    Q_INVOKABLE void clearAll();
    QCoro::Task<void> clearAllTask();

    // How long ago, in whole units: "Just now" below a minute (or in the future), then minutes,
    // hours, days.
    static QString timeAgo(const QDateTime& opened, const QDateTime& now, const AppStrings& texts);
    // The watched part position ÷ duration, clamped to 0..1; none without a duration.
    static std::optional<double> progressOf(const RecentEntry& entry);

    // QQmlParserStatus
    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();

private:
    QPointer<RecentRoute> m_route;
    QHash<QString, MediaAssetPtr> m_byId;
    QSet<QString> m_hiddenIds;
    std::optional<QList<RecentEntry>> m_entries;
    bool m_completed = false;

    // Last: it dies first, so a coroutine resumed during destruction sees the state as gone.
    async::AliveGuard m_alive;
};
