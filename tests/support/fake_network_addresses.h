#pragma once

// Replaces the machine's interface listing for the life of the object (NetworkAddresses' seam).

#include "app/platform/network_addresses.h"

#include <QHostAddress>
#include <QStringList>

namespace testing_support {

class FakeNetworkAddresses {
public:
    explicit FakeNetworkAddresses(NetworkAddresses::Listing listing) {
        NetworkAddresses::setListingForTesting([listing] { return listing; });
    }
    ~FakeNetworkAddresses() { NetworkAddresses::setListingForTesting({}); }
    FakeNetworkAddresses(const FakeNetworkAddresses&) = delete;
    FakeNetworkAddresses& operator=(const FakeNetworkAddresses&) = delete;

    // Interfaces of the given names, each with one private IPv4 address.
    static NetworkAddresses::Listing named(const QStringList& names) {
        QList<NetworkAddresses::Interface> listing;
        int host = 1;
        for (const QString& name : names) {
            QNetworkAddressEntry entry;
            entry.setIp(QHostAddress(QStringLiteral("192.168.7.%1").arg(host++)));
            entry.setPrefixLength(24);
            listing.append({name, {entry}});
        }
        return listing;
    }
};

} // namespace testing_support
