#pragma once

// Finds Cast receivers on the LAN with multicast DNS: asks for the PTR records of
// "_googlecast._tcp.local" and reads the answers into devices (the byte routines come from
// ChromecastFormat). A device whose address is neither the answering host's nor on a subnet of
// one of the machine's interfaces is dropped: an answer must not aim our TLS connection, and
// the media URL it carries, at another machine. The first answer for an address wins.
//
// Static and stateless; runs on the UI thread's event loop, no thread and no lock. A search
// never fails on socket errors: it gives what it found.

#include "app/network/chromecast_device.h"
#include "app/network/chromecast_format.h"
#include "app/network/chromecast_search_options.h"
#include "app/platform/network_addresses.h"

#include <qcoro/qcorotask.h>

#include <QHostAddress>
#include <QList>
#include <QString>

class ChromecastDiscovery : public ChromecastFormat {
public:
    // The receivers that answered, each address once, sorted by lower-cased name.
    static QCoro::Task<QList<ChromecastDevice>> discover(ChromecastSearchOptions options = {});

    // Whether a device an answer from sender names at address may be kept: address is the
    // sender's, or lies on the subnet (address and prefix length) of an IPv4 address in the
    // listing. A failed listing leaves only the sender's address.
    static bool acceptsAddress(const QString& address, const QHostAddress& sender,
                               const NetworkAddresses::Listing& listing);
};
