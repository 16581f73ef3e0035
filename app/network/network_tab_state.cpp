/*
 * Keeps the lists shown in the network section and runs the actions on their rows as coroutines.
 * The view's plain calls find a row by its address or udn and detach a task, so they return while
 * the work goes on, and results reach the view through the change signals. Coroutines that use
 * members after a wait take a token first and check it, because the object may be gone by then.
 * Stream edits go to the history store, whose revision signal reloads the list, while WebDAV edits
 * reload their list explicitly.
 */
#include "app/network/network_tab_state.h"

#include "app/network/m3u.h"
#include "app/network/m3u_exception.h"
#include "app/network/network_log.h"
#include "app/network/network_routes.h"
#include "app/network/network_screen_services.h"
#include "app/network/pinned_server_store.h"
#include "app/network/stream_download.h"
#include "app/network/stream_history_store.h"
#include "app/network/upnp_names.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/look/snackbars.h"
#include "app/models/play_item.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

#include <algorithm>
#include <exception>

namespace {

// These ids go out in the menu rows and come back as the chosen action, so runStreamMenu must
// build and compare with the same constants.
const QString kPlay = QStringLiteral("play");
const QString kRename = QStringLiteral("rename");
const QString kPin = QStringLiteral("pin");
const QString kCopy = QStringLiteral("copy");
const QString kDownload = QStringLiteral("download");
const QString kShare = QStringLiteral("share");
const QString kRemove = QStringLiteral("remove");

QVariantMap menuRow(const QString& action, const QString& icon, const QString& title) {
    return {{QStringLiteral("action"), action},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("title"), title}};
}

void copyToClipboard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
    }
}

} // namespace

NetworkTabState::NetworkTabState(QObject* parent) : QObject(parent) {
    // The add, rename and pin actions do not reload the list themselves; they rely on this signal.
    // With this as the context, the connection ends with the object.
    connect(StreamHistoryStore::instance(), &StreamHistoryStore::revisionChanged, this,
            &NetworkTabState::loadStreams);
    // The signal tells of later changes only, so the entries already stored are read once here.
    loadStreams();
    // A constructor cannot wait, so the server list starts empty and webDavChanged announces it
    // once it has been read.
    async::detach(loadWebDav(), QStringLiteral("network tab: WebDAV servers"));
    discover();
}

// The address serves as both the row's id and its subtitle. Actions hand it back and look the
// entry up again, so no row index can go stale when the history changes.
QVariantList NetworkTabState::streams() const {
    QVariantList rows;
    for (const StreamEntry& entry : m_streams) {
        rows.append(QVariantMap{{QStringLiteral("url"), entry.url},
                                {QStringLiteral("title"), entry.label()},
                                {QStringLiteral("subtitle"), entry.url},
                                {QStringLiteral("pinned"), entry.pinned},
                                {QStringLiteral("isList"), entry.isList}});
    }
    return rows;
}

// An empty history gives false, since any_of finds nothing in it; two pinned entries and an
// unpinned one give true.
bool NetworkTabState::canClear() const {
    return std::any_of(m_streams.cbegin(), m_streams.cend(),
                       [](const StreamEntry& entry) { return !entry.pinned; });
}

// One pass fills two lists that are then joined, which keeps the search order inside each group:
// A, B, C with only B pinned becomes B, A, C.
QVariantList NetworkTabState::devices() const {
    QVariantList pinned;
    QVariantList others;
    for (const UpnpDevice& device : m_devices) {
        // Pins are held by udn apart from the devices, so a pinned server that did not answer the
        // search stays pinned without making a row.
        const bool isPinned = m_pinned.contains(device.udn);
        (isPinned ? pinned : others)
            .append(QVariantMap{{QStringLiteral("udn"), device.udn},
                                {QStringLiteral("name"), device.name},
                                {QStringLiteral("host"), device.host().value_or(QString())},
                                {QStringLiteral("pinned"), isPinned}});
    }
    return pinned + others;
}

QVariantList NetworkTabState::webDavServers() const {
    QVariantList rows;
    for (const WebDavServer& server : m_webDav) {
        // The prefix belongs to the key alone; openWebDav and removeWebDav compare with the bare
        // urlText() given as url.
        rows.append(
            QVariantMap{{QStringLiteral("key"), QStringLiteral("webdav:") + server.urlText()},
                        {QStringLiteral("name"), server.name},
                        {QStringLiteral("url"), server.urlText()}});
    }
    return rows;
}

// Replaces the whole list, in the store's order. canClear shares the signal, so it is read again
// along with the rows.
void NetworkTabState::loadStreams() {
    m_streams = StreamHistoryStore::entries();
    Q_EMIT streamsChanged();
}

// Returns a copy, so a caller can keep the entry across a wait while loadStreams replaces the
// list. The match is on the exact text and the first one wins.
std::optional<StreamEntry> NetworkTabState::findStream(const QString& url) const {
    for (const StreamEntry& entry : m_streams) {
        if (entry.url == url) {
            return entry;
        }
    }
    return std::nullopt;
}

// ---- the view's actions ----

void NetworkTabState::discover() {
    async::detach(runDiscover(), QStringLiteral("network tab: search"));
}
void NetworkTabState::promptUrl() {
    async::detach(runPromptUrl(), QStringLiteral("network tab: open URL"));
}
void NetworkTabState::playStream(const QString& url) {
    // The lookup comes before the detach, so a row that has just left the list starts nothing.
    if (const auto entry = findStream(url)) {
        async::detach(runPlay(*entry), QStringLiteral("network tab: play"));
    }
}
void NetworkTabState::openStreamMenu(const QString& url) {
    // The run tasks take their arguments by value: a detached coroutine goes on after this call
    // returns, when a reference to the view's string could already dangle.
    async::detach(runStreamMenu(url), QStringLiteral("network tab: stream menu"));
}
void NetworkTabState::removeStream(const QString& url) {
    async::detach(runRemove(url), QStringLiteral("network tab: remove"));
}
void NetworkTabState::clearStreams() {
    async::detach(runClear(), QStringLiteral("network tab: clear"));
}
void NetworkTabState::togglePinned(const QString& udn) {
    async::detach(runTogglePinned(udn), QStringLiteral("network tab: pin"));
}
void NetworkTabState::addWebDav() {
    async::detach(runAddWebDav(), QStringLiteral("network tab: add WebDAV"));
}
void NetworkTabState::removeWebDav(const QString& url) {
    async::detach(runRemoveWebDav(url), QStringLiteral("network tab: remove WebDAV"));
}
void NetworkTabState::openWifiTransfer() {
    async::detach(runOpenWifiTransfer(), QStringLiteral("network tab: Wi-Fi transfer"));
}

void NetworkTabState::openDevice(const QString& udn) {
    // Only devices of the last completed search are looked at; a udn that is no longer among them
    // opens nothing.
    for (const UpnpDevice& device : m_devices) {
        if (device.udn == udn) {
            const DlnaBrowseRoute route{device, QStringLiteral("0"), device.name};
            async::detach(networkScreenServices().push(
                              dlnaPage, {{QStringLiteral("route"), QVariant::fromValue(route)}}),
                          QStringLiteral("network tab: open server"));
            return;
        }
    }
}

void NetworkTabState::openWebDav(const QString& url) {
    // Compares the same urlText() that webDavServers() put in the row, so both places must keep
    // using one text form.
    for (const WebDavServer& server : m_webDav) {
        if (server.urlText() == url) {
            async::detach(openWebDavServer(server), QStringLiteral("network tab: open WebDAV"));
            return;
        }
    }
}

// ---- the media-server search ----

QCoro::Task<void> NetworkTabState::runDiscover() {
    // Makes earlier searches stale without cancelling them. If search 1 is still waiting when
    // search 2 starts, 1 fails isCurrent on resuming and leaves the list and the spinner to 2.
    const quint64 generation = m_discovery.next();
    const auto token = m_alive.token();
    // Set and announced before the first wait, so the spinner shows at once. The devices found
    // earlier stay listed until the new result replaces them.
    m_searching = true;
    Q_EMIT devicesChanged();
    const QStringList pinned = PinnedServerStore::all();
    // The outcome is gathered in locals until the search proves to be current. If the network
    // check throws, they stay false and empty and the spinner still stops; if only the search
    // throws, onLan keeps its answer.
    bool onLan = false;
    QList<UpnpDevice> found;
    try {
        auto onLocalNetworkCall = networkScreenServices().onLocalNetwork();
        onLan = co_await onLocalNetworkCall;
        // Checked before searching as well: without a local network, or once a newer search has
        // begun, the result would be of no use.
        if (onLan && token.alive() && m_discovery.isCurrent(generation)) {
            auto discoverCall = networkScreenServices().discover(UpnpNames::mediaServer);
            found = co_await discoverCall;
        }
    } catch (const std::exception& error) {
        qCWarning(lcNetwork) << "the media-server search failed:" << error.what();
    }
    // A newer search owns the spinner and the list.
    if (!token.alive() || !m_discovery.isCurrent(generation)) {
        co_return;
    }
    // The members change together before a single signal, so the view never reads the new devices
    // with the spinner still on.
    m_pinned = pinned;
    m_onLan = onLan;
    m_devices = found;
    m_searching = false;
    Q_EMIT devicesChanged();
}

QCoro::Task<void> NetworkTabState::runTogglePinned(QString udn) {
    const auto token = m_alive.token();
    try {
        // The store answers with the whole pin list after the change, and devicesChanged then
        // regroups the rows without a new search. On failure the pins shown stay as they were.
        auto toggleCall = PinnedServerStore::toggle(udn);
        const QStringList pinned = co_await toggleCall;
        if (token.alive()) {
            m_pinned = pinned;
            Q_EMIT devicesChanged();
        }
    } catch (const std::exception& error) {
        qCWarning(lcNetwork) << "the pin could not be saved:" << error.what();
    }
}

// ---- streams ----

QCoro::Task<void> NetworkTabState::runPromptUrl() {
    // Goes from the dialog to an optional list fetch, then to the history, then to the page or
    // player. Whether the entry is a list must be settled before it is recorded, because the
    // stored flag decides how the row opens later.
    const auto token = m_alive.token();
    auto promptStreamUrlCall = networkScreenServices().promptStreamUrl();
    std::optional<StreamEntry> entry = co_await promptStreamUrlCall;
    if (!entry || !token.alive()) {
        co_return;
    }
    const QUrl url(entry->url);
    QList<M3uChannel> channels;
    // An address that cannot be a list is not fetched. Its channels stay empty, which counts as a
    // plain stream below, just as a failed fetch does.
    if (M3u::mightBeList(url)) {
        auto fetchChannelsCall = fetchChannels(url, entry->headers);
        channels = co_await fetchChannelsCall;
        if (!token.alive()) {
            co_return;
        }
    }
    // One channel is no list: the address itself plays.
    entry->isList = channels.size() > 1;
    // A failed write is only logged, so the typed address still opens.
    try {
        auto addCall = StreamHistoryStore::add(
            entry->url, {.headers = entry->headers, .playlist = entry->isList});
        co_await addCall;
    } catch (const std::exception& error) {
        qCWarning(lcNetwork) << "the stream could not be recorded:" << error.what();
    }
    if (!token.alive()) {
        co_return;
    }
    if (entry->isList) {
        auto openChannelsCall = openChannels(*entry, channels);
        co_await openChannelsCall;
    } else {
        // False, because the entry was recorded just above with its headers and list flag; runPlay
        // would add it again by address alone.
        auto runPlayCall = runPlay(*entry, false);
        co_await runPlayCall;
    }
}

QCoro::Task<QList<M3uChannel>> NetworkTabState::fetchChannels(QUrl url,
                                                              StreamEntry::Headers headers) {
    // Closed through its own handle whatever lies on top by then.
    const std::unique_ptr<NetworkProgress> progress = networkScreenServices().showProgress();
    // Stays empty when an M3uException is caught, which the caller takes as a plain stream. Any
    // other exception passes on to the caller, and the spinner goes on that path too, since its
    // handle is destroyed with the coroutine.
    QList<M3uChannel> channels;
    try {
        auto fetchListCall = networkScreenServices().fetchList(url, headers);
        const QString text = co_await fetchListCall;
        channels = M3u::parse(text, url);
    } catch (const M3uException& error) {
        qCInfo(lcNetwork) << "the list could not be fetched, playing it as a stream:"
                          << error.what();
    }
    co_return channels;
}

QCoro::Task<void> NetworkTabState::openChannels(StreamEntry entry,
                                                std::optional<QList<M3uChannel>> channels) {
    // Nothing is pushed for an address that parsePlayable refuses; the user gets a note instead.
    const auto url = StreamHistoryStore::parsePlayable(entry.url);
    if (!url) {
        Snackbars::instance().show(AppStrings::of(this).couldntPlayLink());
        co_return;
    }
    const ChannelListRoute route{entry.label(), *url, entry.headers, std::move(channels)};
    QVariantMap properties;
    properties.insert(QStringLiteral("route"), QVariant::fromValue(route));
    auto pushCall = networkScreenServices().push(channelsPage, properties);
    // The push ends when the page has closed, so runPromptUrl and runPlay also wait that long when
    // they open a list.
    co_await pushCall;
}

QCoro::Task<void> NetworkTabState::runPlay(StreamEntry entry, bool record) {
    const auto token = m_alive.token();
    // Rows and the stream menu use the default, true, so a replay is recorded again. This happens
    // before the address is checked, and a failed write does not stop playback.
    if (record) {
        try {
            auto addCall = StreamHistoryStore::add(entry.url);
            co_await addCall;
        } catch (const std::exception& error) {
            qCWarning(lcNetwork) << "the stream could not be recorded:" << error.what();
        }
        if (!token.alive()) {
            co_return;
        }
    }
    // Lists branch off before the player is reached. nullopt says that no channels have been
    // fetched yet, which differs from a fetched list that turned out empty.
    if (entry.isList) {
        auto openChannelsCall = openChannels(entry, std::nullopt);
        co_await openChannelsCall;
        co_return;
    }
    // The history may hold anything a restored backup put there.
    const auto url = StreamHistoryStore::parsePlayable(entry.url);
    if (!url) {
        Snackbars::instance().show(AppStrings::of(this).couldntPlayLink());
        co_return;
    }
    PlayItem::NetworkOptions options;
    options.headers = entry.headers;
    QList<PlayItem> items;
    // A queue of one, started at index 0. It carries the entry's own name, which may be unset,
    // rather than the label() used in the rows.
    items.append(PlayItem::network(*url, entry.name, options));
    auto playCall = networkScreenServices().play(this, items, 0);
    co_await playCall;
}

// ---- the history's actions ----

QCoro::Task<void> NetworkTabState::runStreamMenu(QString url) {
    const auto token = m_alive.token();
    const auto found = findStream(url);
    if (!found) {
        co_return;
    }
    const StreamEntry entry = *found;
    const AppStrings& strings = AppStrings::of(this);
    // A list is not offered for download, nor is an address for which fileName gives no name. The
    // download task derives the name again by itself.
    const bool downloadable =
        !entry.isList && StreamDownload::fileName(QUrl(entry.url), entry.name).has_value();
    QVariantList rows{
        menuRow(kPlay, QStringLiteral("play_arrow"), strings.playAction()),
        menuRow(kRename, QStringLiteral("edit"), strings.renameAction()),
        entry.pinned ? menuRow(kPin, QStringLiteral("push_pin"), strings.unpinAction())
                     : menuRow(kPin, QStringLiteral("push_pin"), strings.pinToTopAction()),
        menuRow(kCopy, QStringLiteral("link"), strings.copyLinkAction()),
    };
    // Appended in steps so that the optional row lands between copy and share.
    if (downloadable) {
        rows.append(menuRow(kDownload, QStringLiteral("download"), strings.downloadAction()));
    }
    rows.append(menuRow(kShare, QStringLiteral("share"), strings.shareTooltip()));
    rows.append(menuRow(kRemove, QStringLiteral("delete_outline"), strings.removeFromList()));

    auto choosing = networkScreenServices().chooseStreamAction(entry.label(), entry.url, rows);
    const auto action = co_await choosing;
    // Ends here when the sheet was dismissed or the view went away while it was open.
    if (!action || !token.alive()) {
        co_return;
    }
    if (*action == kPlay) {
        auto runPlayCall = runPlay(entry);
        co_await runPlayCall;
    } else if (*action == kRename) {
        auto renameCall = rename(entry);
        co_await renameCall;
    } else if (*action == kPin) {
        try {
            // The new state is the opposite of the one the menu was built from, so it matches the
            // title chosen: an entry that was unpinned offered pinning and now gets true.
            auto setPinnedCall = StreamHistoryStore::setPinned(entry.url, !entry.pinned);
            co_await setPinnedCall;
        } catch (const std::exception& error) {
            qCWarning(lcNetwork) << "the pin could not be saved:" << error.what();
        }
    } else if (*action == kCopy || *action == kShare) {
        // The desktop's stand-in for a share sheet is the clipboard.
        copyToClipboard(entry.url);
        Snackbars::instance().show(strings.linkCopied());
    } else if (*action == kDownload) {
        auto downloadCall = download(entry);
        co_await downloadCall;
    } else if (*action == kRemove) {
        // The same path as removing the row directly, so the menu's removal also offers undo.
        auto runRemoveCall = runRemove(entry.url);
        co_await runRemoveCall;
    }
}

QCoro::Task<void> NetworkTabState::rename(StreamEntry entry) {
    // The field starts with the saved name, or empty when there is none, and the label serves as
    // the hint. Saving an empty text is not cancelling: it goes on to the store, while only none
    // stops below.
    auto prompting =
        networkScreenServices().promptRename(entry.name.value_or(QString()), entry.label());
    const auto text = co_await prompting;
    if (!text) {
        co_return;
    }
    try {
        auto renameCall = StreamHistoryStore::rename(entry.url, *text);
        co_await renameCall;
    } catch (const std::exception& error) {
        qCWarning(lcNetwork) << "the name could not be saved:" << error.what();
    }
}

QCoro::Task<void> NetworkTabState::download(StreamEntry entry) {
    const auto token = m_alive.token();
    const QUrl url(entry.url);
    const auto name = StreamDownload::fileName(url, entry.name);
    if (!name) {
        co_return;
    }
    auto downloadCall = networkScreenServices().download(url, *name, entry.headers);
    const bool started = co_await downloadCall;
    // The wait covers the start of the download, not its end. The strings are looked up through
    // this object, so the note is skipped if it has gone.
    if (token.alive()) {
        const AppStrings& strings = AppStrings::of(this);
        Snackbars::instance().show(started ? strings.downloadStarted(*name)
                                           : strings.couldntStartDownload());
    }
}

QCoro::Task<void> NetworkTabState::runRemove(QString url) {
    const auto token = m_alive.token();
    // Copied before the row goes, so undo has the full list: removing B from A, B, C leaves A, C
    // on screen and A, B, C in the snapshot.
    const QList<StreamEntry> snapshot = m_streams;
    // The swiped row goes at once, before the store has written.
    m_streams.removeIf([&url](const StreamEntry& entry) { return entry.url == url; });
    Q_EMIT streamsChanged();
    try {
        auto removeCall = StreamHistoryStore::remove(url);
        co_await removeCall;
    } catch (const std::exception& error) {
        qCWarning(lcNetwork) << "the stream could not be removed:" << error.what();
        if (token.alive()) {
            // The row has already left the screen, so the store is read again to show what it
            // really holds after the failure.
            loadStreams();
        }
        co_return;
    }
    if (token.alive()) {
        offerUndo(AppStrings::of(this).removedFromList(), snapshot);
    }
}

QCoro::Task<void> NetworkTabState::runClear() {
    const auto token = m_alive.token();
    // Copied before the store is cleared, because its signal may replace m_streams during the
    // wait. Unlike runRemove, nothing leaves the screen early, so a failure needs no reload.
    const QList<StreamEntry> snapshot = m_streams;
    try {
        co_await StreamHistoryStore::clear();
    } catch (const std::exception& error) {
        qCWarning(lcNetwork) << "the history could not be cleared:" << error.what();
        co_return;
    }
    if (token.alive()) {
        offerUndo(AppStrings::of(this).recentStreamsCleared(), snapshot);
    }
}

// The snackbar can outlast this object, so its handler owns the snapshot and does not capture
// this. Undo writes to the store, and the revision signal brings the rows back.
void NetworkTabState::offerUndo(const QString& message, QList<StreamEntry> snapshot) {
    Snackbars::instance().showLasting(message, AppStrings::of(this).undoAction(),
                                      [snapshot = std::move(snapshot)] {
                                          async::detach(StreamHistoryStore::restore(snapshot),
                                                        QStringLiteral("network tab: undo"));
                                      });
}

// ---- WebDAV and Wi-Fi ----

QCoro::Task<void> NetworkTabState::loadWebDav() {
    // Runs at construction and again after a server is added or removed. Nothing is caught here: a
    // failure passes to whoever awaits the task, and the list keeps its former content.
    const auto token = m_alive.token();
    auto webDavServersCall = networkScreenServices().webDavServers();
    const QList<WebDavServer> servers = co_await webDavServersCall;
    if (token.alive()) {
        m_webDav = servers;
        Q_EMIT webDavChanged();
    }
}

QCoro::Task<void> NetworkTabState::runAddWebDav() {
    const auto token = m_alive.token();
    auto promptWebDavServerCall = networkScreenServices().promptWebDavServer();
    const auto server = co_await promptWebDavServerCall;
    if (!server || !token.alive()) {
        co_return;
    }
    try {
        auto addWebDavCall = networkScreenServices().addWebDav(*server);
        co_await addWebDavCall;
    } catch (const std::exception& error) {
        qCWarning(lcNetwork) << "the WebDAV server could not be saved:" << error.what();
        if (token.alive()) {
            Snackbars::instance().show(AppStrings::of(this).couldntSaveServer());
        }
        co_return;
    }
    if (!token.alive()) {
        co_return;
    }
    // Reloaded before the page opens, so the new server is already listed when the user comes
    // back. This is one more wait, hence the check after it.
    co_await loadWebDav();
    if (token.alive()) {
        auto openWebDavServerCall = openWebDavServer(*server);
        co_await openWebDavServerCall;
    }
}

QCoro::Task<void> NetworkTabState::runRemoveWebDav(QString url) {
    const auto token = m_alive.token();
    // The first match ends the task with co_return. The loop must not continue after the waits,
    // because loadWebDav replaces the list it walks.
    for (const WebDavServer& server : m_webDav) {
        if (server.urlText() != url) {
            continue;
        }
        try {
            auto removeWebDavCall = networkScreenServices().removeWebDav(server);
            co_await removeWebDavCall;
        } catch (const std::exception& error) {
            qCWarning(lcNetwork) << "the WebDAV server could not be removed:" << error.what();
        }
        if (token.alive()) {
            // Also done after a failed removal, so the rows show what is stored either way.
            co_await loadWebDav();
        }
        co_return;
    }
}

QCoro::Task<void> NetworkTabState::openWebDavServer(WebDavServer server) {
    // Browsing starts at the server's own address. The server came in by value, so a reload of
    // m_webDav while the page is open does not affect it.
    const WebDavBrowseRoute route{server, server.url, server.name};
    QVariantMap properties;
    properties.insert(QStringLiteral("route"), QVariant::fromValue(route));
    auto pushCall = networkScreenServices().push(webDavPage, properties);
    co_await pushCall;
}

QCoro::Task<void> NetworkTabState::runOpenWifiTransfer() {
    const auto token = m_alive.token();
    auto pushCall = networkScreenServices().push(wifiPage, QVariantMap());
    // The page's result is read as a bool; an empty QVariant converts to false, so closing without
    // a result does not ask for a library reload.
    const QVariant received = co_await pushCall;
    if (token.alive() && received.toBool()) {
        Q_EMIT libraryChanged();
    }
}
