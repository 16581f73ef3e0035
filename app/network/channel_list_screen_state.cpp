/*
 * Turns a route into filtered rows and starts playback from them. Channels come with the route or
 * from a fetch, and both ways end in show(), which rebuilds the groups and refills the row model.
 * The group and the query are kept here and go to the model's filter together, so changing one
 * keeps the other.
 */
#include "app/network/channel_list_screen_state.h"

#include "app/network/m3u.h"
#include "app/network/m3u_exception.h"
#include "app/network/network_log.h"
#include "app/network/network_screen_services.h"
#include "app/network/stream_history_store.h"
#include "app/network/text_trim.h"

#include "app/async/detach.h"

#include <QSet>

ChannelListScreenState::ChannelListScreenState(QObject* parent) : QObject(parent) {}

void ChannelListScreenState::setRoute(const QVariant& route) {
    if (!route.canConvert<ChannelListRoute>()) {
        return;
    }
    m_route = route.value<ChannelListRoute>();
    Q_EMIT routeChanged();
    if (m_route.channels) {
        show(*m_route.channels);
    } else {
        load();
    }
}

void ChannelListScreenState::load() {
    async::detach(runLoad(), QStringLiteral("channel list: load"));
}
void ChannelListScreenState::play(int index) {
    async::detach(runPlay(index), QStringLiteral("channel list: play"));
}

void ChannelListScreenState::selectGroup(const QString& group) {
    // A group the list does not have counts as no choice, like the empty string.
    m_group =
        group.isEmpty() || !m_groups.contains(group) ? std::nullopt : std::optional<QString>(group);
    m_rows.filter(m_group, m_query);
    Q_EMIT changed();
}

void ChannelListScreenState::setQuery(const QString& text) {
    const QString query = trimText(text);
    // Compared after trimming, so typing a space at the end refills nothing.
    if (query == m_query) {
        return;
    }
    m_query = query;
    m_rows.filter(m_group, m_query);
    Q_EMIT changed();
}

void ChannelListScreenState::show(QList<M3uChannel> channels) {
    QStringList groups;
    QSet<QString> seen;
    for (const M3uChannel& channel : channels) {
        if (channel.group && !seen.contains(*channel.group)) {
            seen.insert(*channel.group);
            groups.append(*channel.group);
        }
    }
    m_groups = groups;
    // The new list may lack the chosen group; keeping the choice would leave the page without
    // rows.
    if (m_group && !seen.contains(*m_group)) {
        m_group.reset();
    }
    // The order matters: setChannels() leaves the old row indices standing until filter() replaces
    // them.
    m_rows.setChannels(std::move(channels));
    m_rows.filter(m_group, m_query);
    m_loading = false;
    m_failed = false;
    Q_EMIT changed();
}

QCoro::Task<void> ChannelListScreenState::runLoad() {
    // Taking the next number makes a load that is still waiting stale, so its answer is dropped
    // when it comes.
    const quint64 generation = m_generation.next();
    const auto token = m_alive.token();
    // A refresh keeps a filled list on screen.
    m_loading = m_rows.channels().isEmpty();
    m_failed = false;
    Q_EMIT changed();
    try {
        auto fetching = networkScreenServices().fetchList(m_route.url, m_route.headers);
        const QString text = co_await fetching;
        // The token is asked first: m_generation may be read only while this object still exists.
        if (!token.alive() || !m_generation.isCurrent(generation)) {
            co_return;
        }
        show(M3u::parse(text, m_route.url));
    } catch (const M3uException& error) {
        qCInfo(lcNetwork) << "the channel list could not be fetched:" << error.what();
        if (!token.alive() || !m_generation.isCurrent(generation)) {
            co_return;
        }
        m_failed = m_rows.channels().isEmpty();
        m_loading = false;
        Q_EMIT changed();
    }
}

QCoro::Task<void> ChannelListScreenState::runPlay(int index) {
    const QList<M3uChannel> shown = m_rows.shown();
    if (index < 0 || index >= shown.size()) {
        co_return;
    }
    QList<PlayItem> items;
    int start = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // Only schemes the player may open, whatever the list says.
        const auto url = StreamHistoryStore::parsePlayable(shown[i].url.toString());
        if (!url) {
            continue;
        }
        if (i == index) {
            // start counts the items kept, not the rows. If row 1 of four is refused and row 3 is
            // tapped, items holds two entries when row 3 is reached, so start is 2.
            start = int(items.size());
        }
        PlayItem::NetworkOptions options;
        options.headers = shown[i].headers;
        items.append(PlayItem::network(*url, shown[i].name, options));
    }
    if (items.isEmpty()) {
        co_return;
    }
    auto playing = networkScreenServices().play(this, items, start);
    co_await playing;
}
