#pragma once

// The rows of the channel list: the channels that pass the group and the search, as indices
// into the list, so a keystroke over a hundred thousand channels only refills a list of numbers.
// Roles: name, subtitle (the group, while no group is chosen), logo (http(s) only, else "").
// Owned by ChannelListScreenState; UI thread.

#include "app/network/m3u_channel.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

class ChannelListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { NameRole = Qt::UserRole + 1, SubtitleRole, LogoRole };

    using QAbstractListModel::QAbstractListModel;

    // A new list: names are lower-cased once here for the searches.
    void setChannels(QList<M3uChannel> channels);
    // Keeps the channels of the group (all for none) whose name holds the lower-cased query.
    void filter(const std::optional<QString>& group, const QString& query);

    const QList<M3uChannel>& channels() const { return m_channels; }
    // The channels shown, in list order.
    QList<M3uChannel> shown() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<M3uChannel> m_channels;
    QList<QString> m_lowerNames;
    QList<int> m_shown;
    bool m_groupChosen = false;
};
