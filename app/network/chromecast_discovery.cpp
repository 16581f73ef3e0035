/*
 * Runs one multicast DNS search and turns the datagrams that come back into a device list sorted
 * by name. Each datagram is parsed with its sender's address; a device then has to pass the
 * duplicate test and acceptsAddress() before it is stored and reported to onDevice. The interfaces
 * are listed once, before the search, and that listing serves all answers.
 */
#include "app/network/chromecast_discovery.h"

#include "app/network/cast_logging.h"
#include "app/network/datagram_search.h"

#include <QMap>
#include <QNetworkDatagram>

#include <algorithm>

QCoro::Task<QList<ChromecastDevice>>
ChromecastDiscovery::discover(ChromecastSearchOptions options) {
    QMap<QString, ChromecastDevice> found;
    // Keeps the order of arrival, which the map, sorted by address, loses. The stable sort below
    // relies on it to leave devices with equal names in that order.
    QList<QString> order;
    const NetworkAddresses::Listing listing = NetworkAddresses::list();
    {
        // A multicast TTL of 1 keeps routers from forwarding the question beyond the local
        // network.
        const DatagramSearch::Plan plan{.endpoint = options.endpoint,
                                        .port = options.port,
                                        .sends = options.sends,
                                        .gap = options.gap,
                                        .listen = options.listen,
                                        .bindMode =
                                            QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint,
                                        .multicastTtl = 1};
        // The handler refers to the locals above, so the inner block ends the search before the
        // results are read.
        DatagramSearch search(plan, [&](const QNetworkDatagram& datagram) {
            // toIPv4Address() also unwraps an IPv4-mapped IPv6 sender, so the text form is dotted.
            const QHostAddress sender(datagram.senderAddress().toIPv4Address());
            for (const ChromecastDevice& device :
                 parseResponse(datagram.data(), sender.toString())) {
                if (found.contains(device.address)) {
                    continue;
                }
                if (!acceptsAddress(device.address, sender, listing)) {
                    qCDebug(lcCast)
                        << "dropping a receiver whose address is off the LAN, from" << sender;
                    continue;
                }
                found.insert(device.address, device);
                order.append(device.address);
                if (options.onDevice) {
                    options.onDevice(device);
                }
            }
        });
        if (const auto error = co_await search.run(buildQuery())) {
            qCDebug(lcCast) << "search ended by a socket error:" << *error;
        }
    }

    QList<ChromecastDevice> devices;
    for (const QString& address : order) {
        devices.append(found.value(address));
    }
    std::stable_sort(devices.begin(), devices.end(),
                     [](const ChromecastDevice& a, const ChromecastDevice& b) {
                         return a.name.toLower() < b.name.toLower();
                     });
    co_return devices;
}

bool ChromecastDiscovery::acceptsAddress(const QString& address, const QHostAddress& sender,
                                         const NetworkAddresses::Listing& listing) {
    const QHostAddress host(address);
    // Text that is no address at all fails here too, as its protocol is unknown.
    if (host.protocol() != QAbstractSocket::IPv4Protocol) {
        return false;
    }
    if (host.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4)) {
        return true;
    }
    if (!listing) {
        return false;
    }
    for (const NetworkAddresses::Interface& interface : *listing) {
        for (const QNetworkAddressEntry& entry : interface.addresses) {
            // A prefix length of 0 would put every IPv4 address in the subnet, so it is no match.
            // With 24, the first three bytes must agree.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol &&
                entry.prefixLength() > 0 && host.isInSubnet(entry.ip(), entry.prefixLength())) {
                return true;
            }
        }
    }
    return false;
}
