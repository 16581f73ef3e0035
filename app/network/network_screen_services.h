#pragma once

// What the network screens reach outside themselves: the LAN search and DLNA browsing, IPTV
// list fetches, the saved WebDAV servers and their listings, playback, pages, downloads and the
// dialogs they ask through. The application's set calls the real services; tests install fakes
// (tests/app/network), so the screen states run without peers, windows or popups.
//
// The screens call each function through networkScreenServices() at the moment they need it,
// never through a copy, so a fake's captures live as long as the installed set. UI thread.

#include "app/models/play_item.h"
#include "app/network/dlna_page.h"
#include "app/network/m3u_channel.h"
#include "app/network/stream_entry.h"
#include "app/network/upnp_device.h"
#include "app/network/web_dav_entry.h"
#include "app/network/web_dav_server.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// A note the caller closes itself (the spinner of an IPTV fetch): it goes when the object does.
class NetworkProgress {
public:
    virtual ~NetworkProgress() = default;
};

struct NetworkScreenServices {
    using Headers = QMap<QString, QString>;

    // ---- peers ----
    std::function<QCoro::Task<bool>()> onLocalNetwork;
    std::function<QCoro::Task<QList<UpnpDevice>>(QString searchTarget)> discover;
    std::function<QCoro::Task<DlnaPage>(UpnpDevice device, QString objectId, qint64 start)>
        browsePage;
    // The list's text; fails with M3uException.
    std::function<QCoro::Task<QString>(QUrl url, Headers headers)> fetchList;
    std::function<QCoro::Task<QList<WebDavServer>>()> webDavServers;
    std::function<QCoro::Task<void>(WebDavServer server)> addWebDav;
    std::function<QCoro::Task<void>(WebDavServer server)> removeWebDav;
    // Fails with WebDavException.
    std::function<QCoro::Task<QList<WebDavEntry>>(WebDavServer server, QUrl folder)> listWebDav;

    // ---- playback, pages, downloads ----
    std::function<QCoro::Task<void>(QObject* context, QList<PlayItem> items, int index)> play;
    // Pushes the module's page by name; its result once it has closed.
    std::function<QCoro::Task<QVariant>(QString page, QVariantMap properties)> push;
    // True when the download has started.
    std::function<QCoro::Task<bool>(QUrl url, QString name, Headers headers)> download;

    // ---- dialogs and sheets ----
    // The URL dialog: the entry typed, or none when cancelled.
    std::function<QCoro::Task<std::optional<StreamEntry>>()> promptStreamUrl;
    // The stream menu: the header's two lines and the rows ({action, icon, title}); the action
    // of the row chosen, or none when dismissed.
    std::function<QCoro::Task<std::optional<QString>>(QString label, QString url,
                                                      QVariantList rows)>
        chooseStreamAction;
    // The rename dialog: the text saved, or none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString name, QString hint)> promptRename;
    // The WebDAV server dialog: the server that answered its probe, or none.
    std::function<QCoro::Task<std::optional<WebDavServer>>()> promptWebDavServer;
    // A spinner that neither a tap outside nor Escape closes, shown until the object goes.
    std::function<std::unique_ptr<NetworkProgress>()> showProgress;
};

// The installed set: the application's unless a test installed its own.
NetworkScreenServices& networkScreenServices();

// The real services, as the application installs them.
NetworkScreenServices applicationNetworkScreenServices();

// Installs the set for tests; none puts the application's back.
void setNetworkScreenServicesForTesting(std::optional<NetworkScreenServices> services);
