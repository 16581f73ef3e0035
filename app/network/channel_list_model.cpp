/*
 * Keeps the whole channel list, a parallel list of lower-cased names and the indices of the rows
 * that pass the filter; a view sees the channels through those indices. setChannels() replaces the
 * first two without touching the rows, so filter() has to follow before any row is read: an old
 * index may lie past the end of a shorter list.
 */
#include "app/network/channel_list_model.h"

void ChannelListModel::setChannels(QList<M3uChannel> channels) {
    m_channels = std::move(channels);
    m_lowerNames.clear();
    m_lowerNames.reserve(m_channels.size());
    for (const M3uChannel& channel : m_channels) {
        m_lowerNames.append(channel.name.toLower());
    }
}

void ChannelListModel::filter(const std::optional<QString>& group, const QString& query) {
    const QString lowerQuery = query.toLower();
    QList<int> shown;
    shown.reserve(m_channels.size());
    for (int i = 0; i < m_channels.size(); ++i) {
        // No group passes all channels. With a group chosen, a channel without one is skipped,
        // because an empty optional never equals a filled one.
        if (group && m_channels[i].group != group) {
            continue;
        }
        if (!lowerQuery.isEmpty() && !m_lowerNames[i].contains(lowerQuery)) {
            continue;
        }
        shown.append(i);
    }
    // The indices are already built, so the views' reset covers just the swap.
    beginResetModel();
    m_shown = std::move(shown);
    m_groupChosen = group.has_value();
    endResetModel();
}

QList<M3uChannel> ChannelListModel::shown() const {
    QList<M3uChannel> channels;
    channels.reserve(m_shown.size());
    for (const int i : m_shown) {
        channels.append(m_channels[i]);
    }
    return channels;
}

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown.size()) {
        return {};
    }
    const M3uChannel& channel = m_channels[m_shown[index.row()]];
    switch (role) {
    case NameRole:
        return channel.name;
    case SubtitleRole:
        return m_groupChosen ? QString() : channel.group.value_or(QString());
    case LogoRole: {
        // Logos come from the list: only http(s) reaches the image loader.
        const QString scheme = channel.logo ? channel.logo->scheme().toLower() : QString();
        return scheme == u"http" || scheme == u"https" ? channel.logo->toString() : QString();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const {
    return {{NameRole, "name"}, {SubtitleRole, "subtitle"}, {LogoRole, "logo"}};
}
