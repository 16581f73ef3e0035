#pragma once

// How an SSDP search is sent and how long it listens. The defaults are the UPnP search: three
// sends to the multicast group 250 ms apart, then 3 s of listening. Tests aim it at a unicast
// responder and shorten the waits; onLocation sees every description URL the search accepts,
// as it arrives (the discovery benchmark times from it); readDescription, when set, reads each
// fetched description in place of Upnp::parseDescription (tests make it fail).

#include "app/network/upnp_device.h"
#include "app/network/upnp_names.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

struct UpnpSearchOptions {
    QHostAddress endpoint{UpnpNames::ssdpGroup};
    quint16 port = UpnpNames::ssdpPort;
    int sends = 3;
    std::chrono::milliseconds gap{250};
    std::chrono::milliseconds listen{3000};
    std::function<void(const QUrl&)> onLocation;
    using DescriptionReader = std::function<QList<UpnpDevice>(const QString&, const QUrl&)>;
    DescriptionReader readDescription;
};
