// Chromecast discovery against a real mDNS responder: avahi-daemon in the private test network
// publishes a Cast receiver on lo, and the search, sent to the real mDNS group, finds it. Run
// through tests/peers/in_test_network.sh; outside it the suite fails at once rather than query
// a real network.

#include "app/network/chromecast_discovery.h"
#include "peers/avahi_peer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using testing_support::AvahiPeer;
using testing_support::runTask;

namespace {

TEST(ChromecastAvahi, DiscoveryFindsTheReceiverAvahiPublishes) {
    ASSERT_EQ(qgetenv("VEXALUNE_TEST_NETWORK"), "1")
        << "run through tests/peers/in_test_network.sh, never on a real network";
    AvahiPeer avahi;
    const QString failure = avahi.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    QList<ChromecastDevice> announced;
    ChromecastSearchOptions options; // the real group, sends and waits
    options.onDevice = [&announced](const ChromecastDevice& device) { announced.append(device); };
    const QList<ChromecastDevice> devices = runTask(ChromecastDiscovery::discover(options));
    EXPECT_EQ(devices, (QList<ChromecastDevice>{{AvahiPeer::friendlyName,
                                                 QStringLiteral("127.0.0.1"), AvahiPeer::port}}))
        << avahi.log().toStdString();
    EXPECT_EQ(announced, devices);

    const QString stopped = avahi.stop();
    EXPECT_TRUE(stopped.isEmpty()) << stopped.toStdString();
}

} // namespace
