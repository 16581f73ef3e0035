/*
 * Turns Qt's list of interfaces into what peers can reach, unless a replacement function is set;
 * that function's answer is passed on unfiltered. The replacement sits in one function-local
 * static, which the setter writes and list() checks on each call.
 */
#include "app/platform/network_addresses.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace {
std::function<NetworkAddresses::Listing()>& testListing() {
    static std::function<NetworkAddresses::Listing()> listing;
    return listing;
}
} // namespace

NetworkAddresses::Listing NetworkAddresses::list() {
    if (testListing()) {
        return testListing()();
    }
    return platformListing();
}

NetworkAddresses::Listing NetworkAddresses::platformListing() {
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    // Every Linux machine has lo at least, so nothing at all means the listing failed.
    if (all.isEmpty()) {
        // No value means failure, unlike an empty list: a machine with only lo running gets the
        // empty list, because the loop below drops lo.
        return std::nullopt;
    }
    QList<Interface> listing;
    for (const QNetworkInterface& interface : all) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        Interface entry{interface.name(), {}};
        for (const QNetworkAddressEntry& address : interface.addressEntries()) {
            if (!address.ip().isNull() && !address.ip().isLinkLocal()) {
                entry.addresses.append(address);
            }
        }
        // An interface whose only address is fe80::1 arrives here with none left and is dropped.
        if (!entry.addresses.isEmpty()) {
            listing.append(std::move(entry));
        }
    }
    return listing;
}

void NetworkAddresses::setListingForTesting(std::function<Listing()> listing) {
    testListing() = std::move(listing);
}
