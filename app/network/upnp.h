#pragma once

// UPnP and DLNA over the network: the SSDP search, device descriptions, the local-network check,
// SOAP calls, ContentDirectory browsing and AVTransport control. The pure parsers and writers
// come from UpnpFormat and DlnaFormat, so Upnp::parseDidl and the like are named here too.
//
// Peers on the LAN are not trusted: a search keeps only http LOCATIONs on the replying host
// (at most 128 a search), and descriptions keep only control URLs on their own host; a
// description over 1 MiB or an answer over 8 MiB fails. Every HTTP exchange has its own client,
// freed on every path, and 6 s for each step (connect and send, headers, whole body).
//
// Static and stateless; runs on the UI thread's event loop, no thread and no lock. Failures of
// calls are UpnpException; searches never fail on socket errors, they give what they found.

#include "app/network/dlna_format.h"
#include "app/network/dlna_page.h"
#include "app/network/upnp_arguments.h"
#include "app/network/upnp_device.h"
#include "app/network/upnp_format.h"
#include "app/network/upnp_search_options.h"
#include "app/network/xml_element.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class Upnp : public UpnpFormat, public DlnaFormat {
public:
    // The time limit of each step of an HTTP exchange.
    static constexpr std::chrono::milliseconds stepLimit{6000};
    // The most description URLs one search collects.
    static constexpr int maxLocations = 128;

    // Devices offering the searched service (the content directory for MediaServer:1, the AV
    // transport otherwise), each UDN once, sorted by lower-cased name.
    static QCoro::Task<QList<UpnpDevice>> discover(QString searchTarget,
                                                   UpnpSearchOptions options = {});
    // Whether the machine has an interface a LAN search can go out on (true when the listing
    // fails, false when there is no interface at all).
    static QCoro::Task<bool> onLocalNetwork();
    // A LOCATION from a reply is fetched only when it is http and on the host that sent it.
    static bool acceptsLocation(const QUrl& location, const QHostAddress& sender);

    // The devices of the description at url, read by read (parseDescription when empty); empty
    // on any failure, an exception of the reader's or std::bad_alloc included, so that one
    // device never fails a whole search.
    static QCoro::Task<QList<UpnpDevice>> describe(QUrl url,
                                                   UpnpSearchOptions::DescriptionReader read = {});

    // Posts an action to the service and gives the answer's root element; fails with "HTTP n"
    // for a status of 400 or more and "malformed response" for an answer that is not XML or has
    // a DTD.
    static QCoro::Task<XmlElement> _call(UpnpService service, QString action,
                                         UpnpArguments arguments);
    // One HTTP exchange; gives the body, decoded as UTF-8 with malformed bytes replaced.
    static QCoro::Task<QString> _http(QByteArray method, QUrl url, UpnpHeaders headers = {},
                                      std::optional<QString> body = std::nullopt,
                                      qint64 maxBytes = answerLimit,
                                      std::chrono::milliseconds limit = stepLimit);

    // One page (at most 100 entries) of a container's children, from start.
    static QCoro::Task<DlnaPage> browsePage(UpnpDevice device, QString objectId, qint64 start = 0);

    // AVTransport control of a renderer; each completes when the renderer has answered.
    static QCoro::Task<void> setMedia(UpnpDevice device, QUrl url, QString mimeType, QString title);
    static QCoro::Task<void> play(UpnpDevice device);
    static QCoro::Task<void> pause(UpnpDevice device);
    static QCoro::Task<void> stop(UpnpDevice device);
    static QCoro::Task<void> seek(UpnpDevice device, std::chrono::milliseconds position);
    // GetPositionInfo's RelTime: where the renderer plays, none when it gives no time
    // ("NOT_IMPLEMENTED"); fails as the other actions do.
    static QCoro::Task<std::optional<std::chrono::milliseconds>> position(UpnpDevice device);
    // An AVTransport action: InstanceID "0" first, then the arguments.
    static QCoro::Task<XmlElement> _transport(UpnpDevice device, QString action,
                                              UpnpArguments arguments);
};
