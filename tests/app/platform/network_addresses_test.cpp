// The LAN listing of the machine's interfaces, on interfaces made for the test in the private test
// network (run through tests/peers/in_test_network.sh): lo, interfaces that are down and
// link-local addresses are left out, as are interfaces left without an address.

#include "app/platform/network_addresses.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

bool ip(const QString& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ip"), arguments.split(u' '));
    const bool done = process.waitForFinished(10000);
    EXPECT_TRUE(done && process.exitCode() == 0)
        << "ip " << arguments.toStdString() << ": " << process.readAll().toStdString();
    return done && process.exitCode() == 0;
}

QMap<QString, QSet<QString>> addressesByName(const NetworkAddresses::Listing& listing) {
    QMap<QString, QSet<QString>> found;
    for (const NetworkAddresses::Interface& interface : *listing) {
        for (const QNetworkAddressEntry& entry : interface.addresses) {
            found[interface.name].insert(
                QStringLiteral("%1/%2").arg(entry.ip().toString()).arg(entry.prefixLength()));
        }
    }
    return found;
}

TEST(NetworkAddresses, ListsRunningInterfacesWithTheirAddressesButNoLinkLocalOnes) {
    ASSERT_EQ(qgetenv("VEXALUNE_TEST_NETWORK"), "1")
        << "run through tests/peers/in_test_network.sh: it changes interfaces";
    // A running pair with a LAN, a link-local and an IPv6 address on one side, and a pair left
    // down with an address.
    ASSERT_TRUE(ip(QStringLiteral("link add t0 type veth peer name t1")));
    ASSERT_TRUE(ip(QStringLiteral("link set t0 up")));
    ASSERT_TRUE(ip(QStringLiteral("link set t1 up")));
    ASSERT_TRUE(ip(QStringLiteral("addr add 10.9.9.9/24 dev t0")));
    ASSERT_TRUE(ip(QStringLiteral("addr add 169.254.7.7/16 dev t0")));
    ASSERT_TRUE(ip(QStringLiteral("link add d0 type veth peer name d1")));
    ASSERT_TRUE(ip(QStringLiteral("addr add 10.8.8.8/24 dev d0")));

    const NetworkAddresses::Listing listing = NetworkAddresses::platformListing();
    ASSERT_TRUE(listing.has_value());
    const auto found = addressesByName(listing);
    EXPECT_EQ(found.keys(), (QList<QString>{QStringLiteral("t0"), QStringLiteral("v0")}));
    EXPECT_EQ(found.value(QStringLiteral("v0")), QSet<QString>{QStringLiteral("127.0.0.2/32")});
    EXPECT_EQ(found.value(QStringLiteral("t0")), QSet<QString>{QStringLiteral("10.9.9.9/24")});
    // No link-local address of either family anywhere (the running veths get fe80:: at once
    // where IPv6 is on).
    for (const NetworkAddresses::Interface& interface : *listing) {
        for (const QNetworkAddressEntry& entry : interface.addresses) {
            EXPECT_FALSE(entry.ip().isLinkLocal()) << entry.ip().toString().toStdString();
            EXPECT_FALSE(entry.ip().isLoopback() && interface.name == u"lo");
        }
    }
    ip(QStringLiteral("link del t0"));
    ip(QStringLiteral("link del d0"));
}

TEST(NetworkAddresses, TheReplacedListingIsWhatListGivesUntilReset) {
    NetworkAddresses::setListingForTesting([] { return NetworkAddresses::Listing(); });
    EXPECT_FALSE(NetworkAddresses::list().has_value());
    NetworkAddresses::setListingForTesting({});
    EXPECT_TRUE(NetworkAddresses::list().has_value());
}

} // namespace
