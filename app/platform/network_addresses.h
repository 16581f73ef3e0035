#pragma once

// The machine's network interfaces as peers on a LAN see them: running interfaces that are not
// the loopback interface, each with its addresses except link-local ones (169.254.0.0/16,
// fe80::/10); an interface left without an address is not listed. QNetworkInterface alone lists
// lo, interfaces that are down and link-local addresses. Tests replace the listing. Static; UI
// thread (the replacement is not guarded for other threads).

#include <QList>
#include <QNetworkAddressEntry>
#include <QString>

#include <functional>
#include <optional>

class NetworkAddresses {
public:
    struct Interface {
        QString name;
        QList<QNetworkAddressEntry> addresses; // in the platform's order, each with its netmask
    };
    // None when the platform could not list its interfaces.
    using Listing = std::optional<QList<Interface>>;

    // The listing in use: the platform's, or the one a test set.
    static Listing list();
    // The platform's listing, filtered as above.
    static Listing platformListing();

    // Replaces the listing until called again with an empty function.
    static void setListingForTesting(std::function<Listing()> listing);
};
