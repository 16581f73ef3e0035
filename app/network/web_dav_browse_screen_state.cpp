/*
 * Lists one WebDAV folder and acts on the row the user taps. Setting a route starts runLoad(),
 * which waits for the listing and then fills m_entries or m_errorText; rows() derives the view's
 * maps from m_entries in the same order, so a row number is also the index open() takes. runOpen()
 * either pushes another page of this kind for a folder or builds a playlist from the files around
 * the tapped one. Both coroutines run detached, so a listing can finish after a newer one has
 * begun or the state has gone, and runLoad() checks for both.
 */
#include "app/network/web_dav_browse_screen_state.h"

#include "app/network/network_log.h"
#include "app/network/network_screen_services.h"
#include "app/network/stream_download.h"
#include "app/network/web_dav_message.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/format_bytes.h"

#include <QVariantMap>

namespace {

int portOf(const QUrl& url) {
    return url.port(url.scheme().toLower() == u"https" ? 443 : 80);
}

} // namespace

WebDavBrowseScreenState::WebDavBrowseScreenState(QObject* parent) : QObject(parent) {}

void WebDavBrowseScreenState::setRoute(const QVariant& route) {
    if (!route.canConvert<WebDavBrowseRoute>()) {
        // A value of another type leaves the current route and listing untouched.
        return;
    }
    m_route = route.value<WebDavBrowseRoute>();
    Q_EMIT routeChanged();
    load();
}

bool WebDavBrowseScreenState::isPlayable(const WebDavEntry& entry) {
    return entry.isDir || StreamDownload::isVideoName(entry.name) ||
           StreamDownload::isAudioName(entry.name);
}

bool WebDavBrowseScreenState::isOnServer(const QUrl& uri, const QUrl& server) {
    return uri.scheme().compare(server.scheme(), Qt::CaseInsensitive) == 0 &&
           uri.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
           portOf(uri) == portOf(server);
}

QVariantList WebDavBrowseScreenState::rows() const {
    QVariantList rows;
    for (const WebDavEntry& entry : m_entries) {
        // Audio is tested before video, so a name that passes both tests shows as music, matching
        // how runOpen() sorts it.
        const QString icon =
            entry.isDir                               ? QStringLiteral("folder")
            : StreamDownload::isAudioName(entry.name) ? QStringLiteral("music_note")
            : StreamDownload::isVideoName(entry.name) ? QStringLiteral("movie")
                                                      : QStringLiteral("description");
        // The size is tested for presence, not for being above zero, so an empty file still shows
        // its size while an unknown one leaves the subtitle blank.
        rows.append(QVariantMap{
            {QStringLiteral("name"), entry.name},
            {QStringLiteral("subtitle"),
             !entry.isDir && entry.size ? formatBytes(*entry.size) : QString()},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("isDir"), entry.isDir},
            {QStringLiteral("enabled"), isPlayable(entry)},
        });
    }
    return rows;
}

void WebDavBrowseScreenState::load() {
    async::detach(runLoad(), QStringLiteral("WebDAV browse: load"));
}
void WebDavBrowseScreenState::open(int index) {
    async::detach(runOpen(index), QStringLiteral("WebDAV browse: open"));
}

QCoro::Task<void> WebDavBrowseScreenState::runLoad() {
    // Taking a new number makes every earlier load stale. The old entries stay in place until this
    // load ends.
    const quint64 generation = m_generation.next();
    const auto token = m_alive.token();
    m_loading = true;
    m_errorText.clear();
    Q_EMIT changed();
    QList<WebDavEntry> entries;
    QString failure;
    try {
        auto listing = networkScreenServices().listWebDav(m_route.server, m_route.folder);
        entries = co_await listing;
    } catch (const WebDavException& error) {
        failure = webDavMessage(AppStrings::of(this), error);
    } catch (const std::exception& error) {
        qCWarning(lcNetwork) << "a WebDAV listing failed:" << error.what();
        failure = AppStrings::of(this).webDavUnreachable();
    }
    // The token must be tested first: m_generation belongs to this object and cannot be read once
    // it is gone. A stale load leaves m_loading alone, since the newer one still needs it.
    if (!token.alive() || !m_generation.isCurrent(generation)) {
        co_return;
    }
    // The error replaces whatever was listed before.
    m_entries = failure.isEmpty() ? entries : QList<WebDavEntry>();
    m_errorText = failure;
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<void> WebDavBrowseScreenState::runOpen(int index) {
    // The index comes from the view, and rows shown greyed can still be passed here; both cases do
    // nothing.
    if (index < 0 || index >= m_entries.size() || !isPlayable(m_entries[index])) {
        co_return;
    }
    const WebDavEntry tapped = m_entries[index];
    if (tapped.isDir) {
        // The server travels with the route, so the subfolder's page lists with the same login.
        const WebDavBrowseRoute route{m_route.server, tapped.uri, tapped.name};
        QVariantMap properties;
        properties.insert(QStringLiteral("route"), QVariant::fromValue(route));
        auto pushing =
            networkScreenServices().push(QStringLiteral("WebDavBrowseScreen"), properties);
        co_await pushing;
        co_return;
    }
    const bool audio = StreamDownload::isAudioName(tapped.name);
    const auto headers = m_route.server.headers();
    QList<PlayItem> items;
    int start = 0;
    // The playlist keeps folder order but only the tapped file's kind, so start counts kept items,
    // not rows. With folder, song, video, song and index 3, the items are the two songs and start
    // is 1.
    for (int i = 0; i < m_entries.size(); ++i) {
        const WebDavEntry& entry = m_entries[i];
        if (entry.isDir || !isPlayable(entry) || StreamDownload::isAudioName(entry.name) != audio) {
            continue;
        }
        if (i == index) {
            start = int(items.size());
        }
        PlayItem::NetworkOptions options;
        options.isAudio = audio;
        // The login never goes to another origin, for playback as for listing.
        if (isOnServer(entry.uri, m_route.server.url)) {
            options.headers = headers;
        }
        items.append(PlayItem::network(entry.uri, entry.name, options));
    }
    auto playing = networkScreenServices().play(this, items, start);
    co_await playing;
}
