#pragma once

// The pure half of UPnP discovery and control: the M-SEARCH request, the LOCATION line of a
// reply, device descriptions and SOAP envelopes. Qt Core only (a fuzz target links it without the
// network); Upnp inherits these, so callers name them Upnp::parseDescription and so on. Static,
// stateless; any thread.

#include "app/network/upnp_arguments.h"
#include "app/network/upnp_device.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class UpnpFormat {
public:
    // The M-SEARCH datagram for the search target: CR LF after every line, one empty line last.
    static QByteArray searchRequest(const QString& searchTarget);

    // The first LOCATION header of an SSDP datagram (any case, spaces around name and value)
    // whose value parses as a URI with a scheme and a host; none when there is no such line.
    static std::optional<QUrl> parseSsdpLocation(const QString& datagram);

    // False for names of mobile-data, point-to-point and tunnel interfaces.
    static bool isLocalInterface(const QString& name);

    // The devices of a description fetched from url, in document order (embedded ones too). Each
    // keeps its ContentDirectory and AVTransport services; control URLs resolve against URLBase
    // or the description URL and must be http URLs on the description's host, since a peer's
    // description must not aim our requests at any other machine. Not XML, or a document with a
    // DTD, gives no device.
    static QList<UpnpDevice> parseDescription(const QString& text, const QUrl& url);

    // The SOAP 1.1 envelope of an action: declaration, no whitespace between nodes, each
    // argument's text escaped, an empty value written as a start and an end tag.
    static QString soapEnvelope(const QString& serviceType, const QString& action,
                                const UpnpArguments& arguments);

    // The description size and SOAP answer size above which an exchange fails.
    static constexpr qint64 descriptionLimit = 1024 * 1024;
    static constexpr qint64 answerLimit = 8 * 1024 * 1024;
};
