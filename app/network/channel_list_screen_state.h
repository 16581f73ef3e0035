#pragma once

// The state of an IPTV list's page: the channels of the list (given by the network tab, or
// fetched here), their groups in order of first appearance, the chosen group and the search.
// Tapping a shown channel plays the shown channels from it. Overlapping refreshes apply only the
// newest (a generation); a failing refresh of a filled list keeps it.
//
// Owns: the channels and the row model. Made by its view, given its route (ChannelListRoute);
// UI thread; fetches through networkScreenServices().

#include "app/async/alive_guard.h"
#include "app/async/generation.h"
#include "app/network/channel_list_model.h"
#include "app/network/network_routes.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ChannelListScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A ChannelListRoute; setting it shows the channels given, or fetches the list.
    Q_PROPERTY(QVariant route READ route WRITE setRoute NOTIFY routeChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY routeChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY changed FINAL)
    // The list holds channels at all ("No channels in this playlist" otherwise).
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed FINAL)
    // The groups, shown as chips only when there are two or more.
    Q_PROPERTY(QStringList groups READ groups NOTIFY changed FINAL)
    // The chosen group, "" for all.
    Q_PROPERTY(QString group READ group NOTIFY changed FINAL)
    Q_PROPERTY(QString query READ query NOTIFY changed FINAL)
    Q_PROPERTY(QObject* rows READ rows CONSTANT FINAL)

public:
    explicit ChannelListScreenState(QObject* parent = nullptr);

    QVariant route() const { return QVariant::fromValue(m_route); }
    void setRoute(const QVariant& route);
    const QString& title() const { return m_route.title; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    int channelCount() const { return int(m_rows.channels().size()); }
    const QStringList& groups() const { return m_groups; }
    QString group() const { return m_group.value_or(QString()); }
    const QString& query() const { return m_query; }
    ChannelListModel* rows() { return &m_rows; }

    Q_INVOKABLE void load();
    // "" chooses all.
    Q_INVOKABLE void selectGroup(const QString& group);
    Q_INVOKABLE void setQuery(const QString& text);
    Q_INVOKABLE void play(int index);

    QCoro::Task<void> runLoad();
    QCoro::Task<void> runPlay(int index);

Q_SIGNALS:
    void routeChanged();
    void changed();

private:
    void show(QList<M3uChannel> channels);

    ChannelListRoute m_route;
    ChannelListModel m_rows;
    QStringList m_groups;
    std::optional<QString> m_group;
    QString m_query;
    bool m_loading = true;
    bool m_failed = false;
    async::Generation m_generation;
    async::AliveGuard m_alive;
};
