#pragma once

// The state of the network section: the stream history as the history store last gave it, the
// media servers of the newest LAN search (pinned ones first), the saved WebDAV servers, and the
// actions of its rows: opening a typed address (played as a stream, or opened as an IPTV list
// when its list holds two channels or more), the stream menu, removing and clearing with undo,
// pinning servers, adding and removing WebDAV servers, and the Wi-Fi transfer page.
//
// Searches that overlap are told apart by a generation: the spinner stays until the newest one
// ends and only its devices show. Every address taken from the history goes to the player only
// when its scheme is one the player opens.
//
// Owns: the lists shown. Made by its view; UI thread; reaches everything outside through
// networkScreenServices().

#include "app/async/alive_guard.h"
#include "app/async/generation.h"
#include "app/network/m3u_channel.h"
#include "app/network/stream_entry.h"
#include "app/network/upnp_device.h"
#include "app/network/web_dav_server.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class NetworkTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each row: {url, title, subtitle, pinned, isList}.
    Q_PROPERTY(QVariantList streams READ streams NOTIFY streamsChanged FINAL)
    // Some entry is unpinned, so "Clear all" has something to clear.
    Q_PROPERTY(bool canClear READ canClear NOTIFY streamsChanged FINAL)
    Q_PROPERTY(bool searching READ searching NOTIFY devicesChanged FINAL)
    Q_PROPERTY(bool onLan READ onLan NOTIFY devicesChanged FINAL)
    // Each row: {udn, name, host, pinned}; pinned servers first, each group in search order.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged FINAL)
    // Each row: {key, name, url}.
    Q_PROPERTY(QVariantList webDavServers READ webDavServers NOTIFY webDavChanged FINAL)

public:
    explicit NetworkTabState(QObject* parent = nullptr);

    QVariantList streams() const;
    bool canClear() const;
    bool searching() const { return m_searching; }
    bool onLan() const { return m_onLan; }
    QVariantList devices() const;
    QVariantList webDavServers() const;

    // ---- the view's actions; each runs on its own ----
    Q_INVOKABLE void discover();
    Q_INVOKABLE void promptUrl();
    Q_INVOKABLE void playStream(const QString& url);
    Q_INVOKABLE void openStreamMenu(const QString& url);
    Q_INVOKABLE void removeStream(const QString& url);
    Q_INVOKABLE void clearStreams();
    Q_INVOKABLE void togglePinned(const QString& udn);
    Q_INVOKABLE void openDevice(const QString& udn);
    Q_INVOKABLE void addWebDav();
    Q_INVOKABLE void openWebDav(const QString& url);
    Q_INVOKABLE void removeWebDav(const QString& url);
    Q_INVOKABLE void openWifiTransfer();

    // ---- the same, awaitable (tests) ----
    QCoro::Task<void> runDiscover();
    QCoro::Task<void> runPromptUrl();
    QCoro::Task<void> runPlay(StreamEntry entry, bool record = true);
    QCoro::Task<void> runStreamMenu(QString url);
    QCoro::Task<void> runRemove(QString url);
    QCoro::Task<void> runClear();
    QCoro::Task<void> runTogglePinned(QString udn);
    QCoro::Task<void> runAddWebDav();
    QCoro::Task<void> runRemoveWebDav(QString url);
    QCoro::Task<void> runOpenWifiTransfer();
    QCoro::Task<void> loadWebDav();

    // The page names and what they are given.
    static inline const QString dlnaPage = QStringLiteral("DlnaBrowseScreen");
    static inline const QString webDavPage = QStringLiteral("WebDavBrowseScreen");
    static inline const QString channelsPage = QStringLiteral("ChannelListScreen");
    static inline const QString wifiPage = QStringLiteral("WifiTransferScreen");

Q_SIGNALS:
    void streamsChanged();
    void devicesChanged();
    void webDavChanged();
    // The Wi-Fi transfer received files: the library should load again.
    void libraryChanged();

private:
    void loadStreams();
    std::optional<StreamEntry> findStream(const QString& url) const;
    QCoro::Task<QList<M3uChannel>> fetchChannels(QUrl url, StreamEntry::Headers headers);
    QCoro::Task<void> openChannels(StreamEntry entry, std::optional<QList<M3uChannel>> channels);
    QCoro::Task<void> download(StreamEntry entry);
    QCoro::Task<void> rename(StreamEntry entry);
    void offerUndo(const QString& message, QList<StreamEntry> snapshot);
    QCoro::Task<void> openWebDavServer(WebDavServer server);

    QList<StreamEntry> m_streams;
    bool m_searching = true;
    bool m_onLan = true;
    QList<UpnpDevice> m_devices;
    QStringList m_pinned;
    QList<WebDavServer> m_webDav;
    async::Generation m_discovery;
    async::AliveGuard m_alive;
};
