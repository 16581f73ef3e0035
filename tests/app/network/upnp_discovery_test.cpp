// The SSDP search against a unicast responder of our own on loopback and descriptions served by
// our own HTTP devices: what is fetched, what is kept, in which order, and what a hostile reply
// cannot make us do. Also the local-network check over a faked interface listing.

#include "app/network/upnp.h"
#include "app/network/upnp_exception.h"
#include "app/network/upnp_names.h"
#include "support/case_name.h"
#include "support/fake_http_server.h"
#include "support/fake_network_addresses.h"
#include "support/fake_ssdp_responder.h"
#include "support/run_task.h"
#include "upnp_printers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>

using std::chrono::milliseconds;
using testing_support::FakeHttpServer;
using testing_support::FakeNetworkAddresses;
using testing_support::FakeSsdpResponder;
using testing_support::HttpAnswer;
using testing_support::runTask;

namespace {

// The searches tell devices apart by these two service types: a description offering kCd passes a
// UpnpNames::mediaServer search, and one offering kAvt passes a UpnpNames::mediaRenderer search.
const QString kCd = QStringLiteral("urn:schemas-upnp-org:service:ContentDirectory:1");
const QString kAvt = QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1");

// Fills all five places with one multi-argument arg call, so a percent sign inside a name or URL
// is not taken for a further place. The values go in unescaped, so callers must pass text that is
// already valid XML. An empty base leaves the URLBase element out altogether instead of writing an
// empty one.
QByteArray description(const QString& name, const QString& udn, const QString& serviceType,
                       const QString& control, const QString& base = QString()) {
    return QStringLiteral("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                          "%1<device><friendlyName>%2</friendlyName><UDN>%3</UDN><serviceList>"
                          "<service><serviceType>%4</serviceType><controlURL>%5</controlURL>"
                          "</service></serviceList></device></root>")
        .arg(base.isEmpty() ? QString() : QStringLiteral("<URLBase>%1</URLBase>").arg(base), name,
             udn, serviceType, control)
        .toUtf8();
}

// A search aimed at the responder, quick.
UpnpSearchOptions at(const FakeSsdpResponder& responder) {
    UpnpSearchOptions options;
    options.endpoint = responder.address();
    options.port = responder.port();
    // The short times keep each search to a fraction of a second, which is enough on loopback. The
    // number of sends stays at its default, which the first test below observes as three
    // datagrams.
    options.gap = milliseconds(20);
    options.listen = milliseconds(300);
    return options;
}

// Gives the bare header line with no line ending, for FakeSsdpResponder::reply. The URL is
// percent-encoded, as it has to be inside a header.
QByteArray locationOf(const QUrl& url) {
    return "LOCATION: " + url.toEncoded();
}

// Counts exact path matches and gives zero for a path that was not requested, so comparing with 1
// catches both a skipped and a repeated fetch.
int requestsFor(const FakeHttpServer& server, const QByteArray& path) {
    int count = 0;
    for (const auto& request : server.requests()) {
        count += request.path == path ? 1 : 0;
    }
    return count;
}

TEST(UpnpDiscover, FindsEachServerOnceSortedByNameFetchingEachDescriptionOnce) {
    FakeHttpServer devices;
    // The names and UDNs are chosen to collide. Plain code-unit order would put "Zeta" before
    // "alpha", because capitals come first, so the expected order needs a comparison that ignores
    // case. "Zeta copy" has its own URL but the UDN of "Zeta", so only the UDN shows that they are
    // one device.
    const QMap<QByteArray, QByteArray> descriptions{
        {"/zeta.xml",
         description(QStringLiteral("Zeta"), QStringLiteral("uuid:z"), kCd, QStringLiteral("/cd"))},
        {"/alpha.xml", description(QStringLiteral("alpha"), QStringLiteral("uuid:a"), kCd,
                                   QStringLiteral("/cd"))},
        {"/zeta-again.xml", description(QStringLiteral("Zeta copy"), QStringLiteral("uuid:z"), kCd,
                                        QStringLiteral("/cd"))},
        {"/renderer.xml", description(QStringLiteral("Beta TV"), QStringLiteral("uuid:tv"), kAvt,
                                      QStringLiteral("/avt"))},
        {"/broken.xml", "<html>not a device"}};
    // An unlisted path gets a 404 with an empty body. That is the case of /missing.xml, which is
    // announced below but absent from the map.
    devices.setHandler([descriptions](const testing_support::HttpRequest& request) {
        return descriptions.contains(request.path) ? HttpAnswer::xml(descriptions[request.path])
                                                   : HttpAnswer::xml("", 404);
    });
    // Seven replies carry a location, with /zeta.xml among them twice, and the last carries none.
    // From the six distinct URLs two devices should remain: the renderer has the wrong service,
    // the broken page and the 404 give no device, and the second uuid:z is a duplicate.
    FakeSsdpResponder responder(
        {FakeSsdpResponder::reply(locationOf(devices.url("/zeta.xml"))),
         FakeSsdpResponder::reply(locationOf(devices.url("/zeta.xml"))),
         FakeSsdpResponder::reply(locationOf(devices.url("/alpha.xml"))),
         FakeSsdpResponder::reply(locationOf(devices.url("/zeta-again.xml"))),
         FakeSsdpResponder::reply(locationOf(devices.url("/renderer.xml"))),
         FakeSsdpResponder::reply(locationOf(devices.url("/broken.xml"))),
         FakeSsdpResponder::reply(locationOf(devices.url("/missing.xml"))),
         "\xff\xfe garbage \x00\x01"});
    QList<QUrl> seen;
    UpnpSearchOptions options = at(responder);
    // The callback writes to a local by reference, which works because runTask returns only once
    // the search has its result.
    options.onLocation = [&seen](const QUrl& url) { seen.append(url); };

    const QList<UpnpDevice> found = runTask(Upnp::discover(UpnpNames::mediaServer, options));

    // An ASSERT rather than an EXPECT, since the lines below index the list and must not run if it
    // is shorter.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].name, QStringLiteral("alpha"));
    // Of the two descriptions sharing uuid:z, the one announced first is kept, so the name is
    // "Zeta" and not "Zeta copy".
    EXPECT_EQ(found[1].name, QStringLiteral("Zeta"));
    // The description gives only "/cd", so this also shows the relative control URL being resolved
    // against the address the description came from.
    EXPECT_EQ(found[1].contentDirectory->controlUrl, devices.url("/cd"));
    EXPECT_EQ(found[1].host(), QStringLiteral("127.0.0.1"));
    // Even /zeta-again.xml is fetched, because its UDN is known only after reading it. Repeated
    // URLs are dropped before the fetch, repeated UDNs after it.
    for (const QByteArray path : {"/zeta.xml", "/alpha.xml", "/zeta-again.xml", "/renderer.xml"}) {
        EXPECT_EQ(requestsFor(devices, path), 1) << path.constData();
    }
    // The callback reports each distinct URL whether or not it leads to a device: zeta, alpha,
    // zeta-again, renderer, broken and missing make six.
    EXPECT_EQ(seen.size(), 6);
    // value(0) gives an empty URL if nothing was seen, so a failed size check above, which does
    // not stop the test, cannot turn into an out-of-range access.
    EXPECT_EQ(seen.value(0), devices.url("/zeta.xml"));
    ASSERT_EQ(responder.received().size(), 3);
    EXPECT_EQ(responder.received()[0], Upnp::searchRequest(UpnpNames::mediaServer));
}

TEST(UpnpDiscover, ARendererSearchKeepsOnlyDevicesWithAvTransport) {
    FakeHttpServer devices;
    devices.setHandler([](const testing_support::HttpRequest& request) {
        // Every path except /tv.xml gets the NAS, which offers only a ContentDirectory. The NAS is
        // announced first, so being first cannot be the reason a device is kept.
        return request.path == "/tv.xml"
                   ? HttpAnswer::xml(description(QStringLiteral("TV"), QStringLiteral("uuid:tv"),
                                                 kAvt, QStringLiteral("/avt")))
                   : HttpAnswer::xml(description(QStringLiteral("NAS"), QStringLiteral("uuid:nas"),
                                                 kCd, QStringLiteral("/cd")));
    });
    FakeSsdpResponder responder({FakeSsdpResponder::reply(locationOf(devices.url("/nas.xml"))),
                                 FakeSsdpResponder::reply(locationOf(devices.url("/tv.xml")))});
    const auto found = runTask(Upnp::discover(UpnpNames::mediaRenderer, at(responder)));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, QStringLiteral("TV"));
    // Reading avTransport without a check relies on the filter under test: a device kept by a
    // renderer search has that service.
    EXPECT_EQ(found[0].avTransport->controlUrl, devices.url("/avt"));
}

TEST(UpnpDiscover, LocationsThatAreNotHttpOnTheSenderAndControlUrlsElsewhereGetNoRequest) {
    // The counting server is where a hostile reply would like our requests to go.
    FakeHttpServer target(QHostAddress(QStringLiteral("127.0.0.3")));
    // The target serves a complete, valid description, so a wrongly followed location would show
    // up both as a connection and as an extra device named "Target".
    target.serve("/d.xml",
                 HttpAnswer::xml(description(QStringLiteral("Target"), QStringLiteral("uuid:t"),
                                             kCd, QStringLiteral("/cd"))));
    FakeHttpServer sender;
    const QString elsewhere = target.url("/").toString();
    // The handler refers to target, which is declared before sender and therefore outlives it.
    sender.setHandler([elsewhere, &target](const testing_support::HttpRequest& request) {
        if (request.path == "/base.xml") {
            // URLBase on the target: ignored, so the relative control URL stays on the sender.
            return HttpAnswer::xml(description(QStringLiteral("Based"), QStringLiteral("uuid:b"),
                                               kCd, QStringLiteral("/cd"), elsewhere));
        }
        // The description itself comes from the sender, so it is fetched, but its absolute control
        // URL points at the target. Such a device is dropped as a whole and not kept without its
        // service.
        return HttpAnswer::xml(description(QStringLiteral("Aimed"), QStringLiteral("uuid:a"), kCd,
                                           target.url("/cd").toString()));
    });
    // Changing only the scheme keeps the target's host and port, so even an attempted TLS
    // connection would be counted there.
    QUrl https = target.url("/d.xml");
    https.setScheme(QStringLiteral("https"));
    // Each reply tests a different rule: a scheme of https, a scheme of file, plain http on a host
    // other than the sender, a control URL on another host, and a URLBase on another host. The
    // last is the only one that still yields a device.
    FakeSsdpResponder responder({FakeSsdpResponder::reply(locationOf(https)),
                                 FakeSsdpResponder::reply("LOCATION: file://127.0.0.3/etc/passwd"),
                                 FakeSsdpResponder::reply(locationOf(target.url("/d.xml"))),
                                 FakeSsdpResponder::reply(locationOf(sender.url("/aimed.xml"))),
                                 FakeSsdpResponder::reply(locationOf(sender.url("/base.xml")))});

    const auto found = runTask(Upnp::discover(UpnpNames::mediaServer, at(responder)));

    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, QStringLiteral("Based"));
    EXPECT_EQ(found[0].contentDirectory->controlUrl, sender.url("/cd"));
    // The condition is never true, so this simply waits 200 ms. It has to come before the count,
    // or a connection still on its way would be missed.
    testing_support::waitUntil([] { return false; }, milliseconds(200));
    EXPECT_EQ(target.connections(), 0);
}

TEST(UpnpDiscover, CollectsAtMost128DescriptionUrls) {
    FakeHttpServer devices;
    // The answer is well-formed but describes no device, so the result stays empty and only the
    // number of URLs and requests matters.
    devices.setHandler([](const testing_support::HttpRequest&) { return HttpAnswer::xml("<x/>"); });
    QList<QByteArray> replies;
    // The paths must differ, /d0.xml to /d199.xml, because repeated locations would collapse into
    // one and never reach the limit.
    for (int i = 0; i < 200; ++i) {
        replies.append(FakeSsdpResponder::reply(
            locationOf(devices.url("/d" + QByteArray::number(i) + ".xml"))));
    }
    FakeSsdpResponder responder(replies);
    UpnpSearchOptions options = at(responder);
    // One send is enough, as 200 distinct replies already exceed the limit of 128.
    options.sends = 1;
    int seen = 0;
    options.onLocation = [&seen](const QUrl&) { ++seen; };
    EXPECT_TRUE(runTask(Upnp::discover(UpnpNames::mediaServer, options)).isEmpty());
    EXPECT_EQ(seen, Upnp::maxLocations);
    // Each collected URL is fetched and the 72 beyond the limit cause no request at all.
    EXPECT_EQ(devices.requests().size(), Upnp::maxLocations);
}

TEST(UpnpDiscover, ASocketErrorEndsTheSearchEarlyWithoutFailing) {
    UpnpSearchOptions options;
    // An IPv6 endpoint on the IPv4 socket: the first send fails.
    options.endpoint = QHostAddress(QStringLiteral("::1"));
    options.port = 9;
    // The long listening time is what makes the time check below meaningful: a search that kept
    // listening after the failed send would take five seconds, well over the two allowed.
    options.listen = milliseconds(5000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(runTask(Upnp::discover(UpnpNames::mediaServer, options)).isEmpty());
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(UpnpDiscover, ASilentDeviceFailsAfterSixSecondsAndTheOthersAreKept) {
    FakeHttpServer silent;
    silent.serve("/d.xml", HttpAnswer::silent());
    FakeHttpServer good;
    good.serve("/d.xml",
               HttpAnswer::xml(description(QStringLiteral("Good"), QStringLiteral("uuid:g"), kCd,
                                           QStringLiteral("/cd"))));
    FakeSsdpResponder responder({FakeSsdpResponder::reply(locationOf(silent.url("/d.xml"))),
                                 FakeSsdpResponder::reply(locationOf(good.url("/d.xml")))});

    // The exchange on its own and the search run side by side, so the test waits once.
    QElapsedTimer clock;
    clock.start();
    std::optional<QString> failure;
    qint64 failedAfter = 0;
    bool exchangeDone = false;
    auto exchange = [&]() -> QCoro::Task<void> {
        try {
            co_await Upnp::_http(QByteArrayLiteral("GET"), silent.url("/d.xml"));
        } catch (const UpnpException& error) {
            failure = error.message();
        }
        failedAfter = clock.elapsed();
        exchangeDone = true;
    }();
    // The outer limit of 12 seconds leaves room for the listening time plus the six-second wait on
    // the silent device. A shorter one would end the test before the search could finish.
    const auto found =
        runTask(Upnp::discover(UpnpNames::mediaServer, at(responder)), milliseconds(12000));
    ASSERT_TRUE(testing_support::waitUntil([&] { return exchangeDone; }, milliseconds(8000)));

    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, QStringLiteral("Good"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(QStringLiteral("timed out"))) << failure->toStdString();
    // The bounds bracket the six-second limit, with half a second of slack below for coarse timers
    // and a second above for a busy machine.
    EXPECT_GE(failedAfter, 5500);
    EXPECT_LE(failedAfter, 7000);
    EXPECT_GE(clock.elapsed(), 5500);
}

TEST(UpnpDiscover, ADescriptionWhoseReadingThrowsLosesOnlyThatDevice) {
    FakeHttpServer devices;
    devices.setHandler([](const testing_support::HttpRequest& request) {
        // Dropping the leading slash makes "/good" into the name "good" and the UDN "uuid:good".
        // The four UDNs therefore differ, and no device can vanish as a duplicate.
        return HttpAnswer::xml(description(QString::fromLatin1(request.path.mid(1)),
                                           QString::fromLatin1("uuid:" + request.path.mid(1)), kCd,
                                           QStringLiteral("/cd")));
    });
    FakeSsdpResponder responder({FakeSsdpResponder::reply(locationOf(devices.url("/oom"))),
                                 FakeSsdpResponder::reply(locationOf(devices.url("/good"))),
                                 FakeSsdpResponder::reply(locationOf(devices.url("/odd"))),
                                 FakeSsdpResponder::reply(locationOf(devices.url("/int")))});
    UpnpSearchOptions options = at(responder);
    // What reading a hostile description can end in: out of memory, any other fault.
    options.readDescription = [](const QString& text, const QUrl& url) -> QList<UpnpDevice> {
        if (url.path() == u"/oom") {
            throw std::bad_alloc();
        }
        if (url.path() == u"/odd") {
            throw std::runtime_error("odd");
        }
        if (url.path() == u"/int") {
            // An int is not derived from std::exception, unlike the two faults above, so only a
            // catch-all handler stops it.
            throw 7;
        }
        return Upnp::parseDescription(text, url);
    };

    // Declared outside the assertion because the macro puts its statement in a scope of its own.
    QList<UpnpDevice> found;
    ASSERT_NO_THROW(found = runTask(Upnp::discover(UpnpNames::mediaServer, options)));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, QStringLiteral("good"));
}

// --- the local-network check ---

struct LocalCase {
    const char* name;
    // An empty optional means that the listing failed, while an empty list means that it succeeded
    // and found no interface. The two have opposite expected results.
    NetworkAddresses::Listing listing;
    bool local;
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const LocalCase& c, std::ostream* out) { *out << c.name; }
};

class LocalNetwork : public testing::TestWithParam<LocalCase> {};

TEST_P(LocalNetwork, NeedsOneInterfaceThatIsNotMobileDataOrATunnel) {
    // onLocalNetwork takes no listing as an argument, so the fake has to be in place before the
    // call and stay alive until it ends.
    FakeNetworkAddresses listing(GetParam().listing);
    EXPECT_EQ(runTask(Upnp::onLocalNetwork()), GetParam().local);
}

// A failed listing counts as local, so an unknown state does not rule the network out. Otherwise
// one suitable interface is enough: rmnet_data0 alone does not count, but rmnet_data0 with wlan0
// does.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalNetwork,
    testing::Values(
        LocalCase{"listing_fails", std::nullopt, true},
        LocalCase{"no_interface", QList<NetworkAddresses::Interface>{}, false},
        LocalCase{"mobile_data_and_tunnels_only",
                  FakeNetworkAddresses::named({QStringLiteral("rmnet_data0"),
                                               QStringLiteral("tun0"), QStringLiteral("ppp0")}),
                  false},
        LocalCase{
            "one_more_wifi",
            FakeNetworkAddresses::named({QStringLiteral("rmnet_data0"), QStringLiteral("wlan0")}),
            true},
        LocalCase{"ethernet", FakeNetworkAddresses::named({QStringLiteral("enp3s0")}), true}),
    testing_support::CaseName{});

} // namespace
