#pragma once

// What the network tab hands the pages it pushes, as the page's `route` property (a QVariant
// the page passes on to its state untouched). Plain values; UI thread.

#include "app/network/m3u_channel.h"
#include "app/network/upnp_device.h"
#include "app/network/web_dav_server.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

// One container of a media server: "0" is its root.
struct DlnaBrowseRoute {
    UpnpDevice device;
    QString objectId;
    QString title;
};

// One folder of a saved WebDAV server.
struct WebDavBrowseRoute {
    WebDavServer server;
    QUrl folder;
    QString title;
};

// An IPTV list: its address, the headers to fetch it with, and the channels when the caller has
// fetched them already (none: the page fetches the list itself).
struct ChannelListRoute {
    QString title;
    QUrl url;
    QMap<QString, QString> headers;
    std::optional<QList<M3uChannel>> channels;
};

Q_DECLARE_METATYPE(DlnaBrowseRoute)
Q_DECLARE_METATYPE(WebDavBrowseRoute)
Q_DECLARE_METATYPE(ChannelListRoute)
