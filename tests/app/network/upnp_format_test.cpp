// The pure half of UPnP: the search request, LOCATION lines, interface names, descriptions and
// SOAP envelopes, and what a hostile document can do to the XML reader.

#include "app/network/upnp.h"
#include "app/network/upnp_names.h"
#include "parse_cost.h"
#include "support/case_name.h"
#include "support/fake_http_server.h"
#include "support/run_task.h"
#include "upnp_printers.h"
#include "xml_attacks.h"

#include <gtest/gtest.h>

#include <optional>

using testing_support::FakeHttpServer;

namespace {

// The comparison is exact to the byte: the order of the headers, the CR LF ends and the spacing
// all count. The last "\r\n" stands alone and makes the empty line that ends an HTTP head.
TEST(UpnpSearchRequest, IsTheMSearchOfTheTargetWithCrLfLinesAndAnEmptyLineLast) {
    EXPECT_EQ(Upnp::searchRequest(UpnpNames::mediaServer),
              QByteArray("M-SEARCH * HTTP/1.1\r\n"
                         "HOST: 239.255.255.250:1900\r\n"
                         "MAN: \"ssdp:discover\"\r\n"
                         "MX: 2\r\n"
                         "ST: urn:schemas-upnp-org:device:MediaServer:1\r\n"
                         "\r\n"));
}

struct LocationCase {
    const char* name;
    // GoogleTest finds this friend through the argument's type and prints the case name in a
    // failure message. Without it the struct would appear as a dump of its bytes.
    friend void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.name; }
    QString datagram;
    // Empty means that the datagram must give no address, and the test picks its branch by this.
    std::optional<QString> location;
};

class SsdpLocation : public testing::TestWithParam<LocationCase> {};

// One body serves both kinds of case: a datagram that holds a usable address and one that must be
// turned down. The address is compared as text, so a stray space or byte order mark left in it
// would show.
TEST_P(SsdpLocation, IsTheFirstLocationLineWithASchemeAndAHost) {
    const auto found = Upnp::parseSsdpLocation(GetParam().datagram);
    if (GetParam().location) {
        // ASSERT, not EXPECT, because the next line reads the optional, which must not happen when
        // it is empty.
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->toString(), *GetParam().location);
    } else {
        // The text after << is evaluated only when the check fails, and then found does hold a
        // value, so reading it here is in order.
        EXPECT_FALSE(found.has_value()) << found->toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SsdpLocation,
    testing::Values(
        LocationCase{
            "capitals",
            QStringLiteral("HTTP/1.1 200 OK\r\nLOCATION: http://10.0.0.2:8200/d.xml\r\n\r\n"),
            QStringLiteral("http://10.0.0.2:8200/d.xml")},
        LocationCase{"mixed_case_no_space",
                     QStringLiteral("HTTP/1.1 200 OK\r\nLoCaTion:http://h/d\r\n"),
                     QStringLiteral("http://h/d")},
        LocationCase{"spaces_around_name_and_value",
                     QStringLiteral("HTTP/1.1 200 OK\r\n  location \t:   http://h/d  \r\n"),
                     QStringLiteral("http://h/d")},
        LocationCase{"byte_order_mark_trimmed",
                     QStringLiteral("HTTP/1.1 200 OK\r\nLOCATION: \uFEFFhttp://h/d\uFEFF\r\n"),
                     QStringLiteral("http://h/d")},
        LocationCase{"cr_only_line_ends",
                     QStringLiteral("HTTP/1.1 200 OK\rST: x\rLOCATION: http://h/cr\rUSN: y\r"),
                     QStringLiteral("http://h/cr")},
        LocationCase{"lf_only_line_ends",
                     QStringLiteral("NOTIFY * HTTP/1.1\nLocation: http://h/lf\n"),
                     QStringLiteral("http://h/lf")},
        LocationCase{"no_scheme_then_a_good_line",
                     QStringLiteral("LOCATION: //h/a\r\nLOCATION: http://h/b\r\n"),
                     QStringLiteral("http://h/b")},
        LocationCase{"no_host_then_a_good_line",
                     QStringLiteral("LOCATION: http:///a\r\nLOCATION: http://h/c\r\n"),
                     QStringLiteral("http://h/c")},
        LocationCase{"relative_only", QStringLiteral("LOCATION: rootDesc.xml\r\n"), std::nullopt},
        LocationCase{"colon_first_is_no_header", QStringLiteral(":LOCATION: http://h/d\r\n"),
                     std::nullopt},
        LocationCase{"other_header_containing_location",
                     QStringLiteral("X-LOCATION: http://h/x\r\nAL: http://h/y\r\n"), std::nullopt},
        LocationCase{"none", QStringLiteral("HTTP/1.1 200 OK\r\nST: x\r\n\r\n"), std::nullopt},
        LocationCase{"garbage", QStringLiteral("\u0000\u0001:::\uFFFD\r\n\r"), std::nullopt}),
    testing_support::CaseName{});

// V4-RMNET_DATA0 must be turned down in spite of its capitals, so letter case cannot matter. The
// name v0 in the second loop must still pass, so a rule that looked at the letter v alone would be
// too wide.
TEST(UpnpInterfaces, MobileDataPointToPointAndTunnelNamesAreNotLocal) {
    for (const char* name : {"rmnet0", "ccmni1", "pdp_ip0", "ppp0", "tun0", "dummy0", "clat4",
                             "V4-RMNET_DATA0", "utun3"}) {
        EXPECT_FALSE(Upnp::isLocalInterface(QString::fromLatin1(name))) << name;
    }
    // The counterpart to the list above: without these names a function that answered false to
    // everything would pass. The message after << tells which name failed, since one test covers
    // them all.
    for (const char* name : {"eth0", "wlan0", "enp3s0", "wlp2s0", "v0", "br0"}) {
        EXPECT_TRUE(Upnp::isLocalInterface(QString::fromLatin1(name))) << name;
    }
}

// Both addresses are kept as plain text and turned into a QUrl and a QHostAddress in the test
// body, so a row reads just as the values would appear on the network.
struct AcceptCase {
    const char* name;
    friend void PrintTo(const AcceptCase& c, std::ostream* out) { *out << c.name; }
    const char* location;
    const char* sender;
    bool accepted;
};

class LocationSender : public testing::TestWithParam<AcceptCase> {};

// A reply names the address to fetch, so it could point the app anywhere. The rule checked here
// ties that address to the host the reply came from, and to plain http.
TEST_P(LocationSender, OnlyHttpOnTheReplyingHostIsFetched) {
    EXPECT_EQ(Upnp::acceptsLocation(QUrl(QString::fromLatin1(GetParam().location)),
                                    QHostAddress(QString::fromLatin1(GetParam().sender))),
              GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocationSender,
    testing::Values(AcceptCase{"http_on_sender", "http://10.0.0.2:8200/d.xml", "10.0.0.2", true},
                    AcceptCase{"scheme_in_capitals", "HTTP://10.0.0.2/d.xml", "10.0.0.2", true},
                    AcceptCase{"mapped_sender", "http://10.0.0.2/d", "::ffff:10.0.0.2", true},
                    AcceptCase{"https", "https://10.0.0.2/d.xml", "10.0.0.2", false},
                    AcceptCase{"file", "file://10.0.0.2/etc/passwd", "10.0.0.2", false},
                    AcceptCase{"other_host", "http://10.0.0.3/d.xml", "10.0.0.2", false},
                    AcceptCase{"host_name", "http://localhost/d.xml", "127.0.0.1", false}),
    testing_support::CaseName{});

// --- descriptions ---

QString deviceXml(const QString& inner) {
    // Callers fill the markers in their own text before they pass it in. The result can be put
    // inside another device's deviceList, which is how the embedded case is built.
    return QStringLiteral("<device>%1</device>").arg(inner);
}

// Both values go in through one arg call, which replaces the two markers in a single pass. A value
// that itself contained %2 would therefore stay as it is, which two chained calls would not
// ensure.
QString serviceXml(const QString& type, const QString& control) {
    return QStringLiteral("<service><serviceType>%1</serviceType><serviceId>x</serviceId>"
                          "<controlURL>%2</controlURL></service>")
        .arg(type, control);
}

const QString kCd = QStringLiteral("urn:schemas-upnp-org:service:ContentDirectory:1");
const QString kAvt = QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1");
// This service takes neither of a device's two service slots. Cases use it to show that it is
// passed over, and that a device with no other complete service is left out.
const QString kCm = QStringLiteral("urn:schemas-upnp-org:service:ConnectionManager:1");

// Puts the elements in the UPnP device namespace as the default one, so they need no prefix. Other
// cases below use a bare or a prefixed root instead, which must be read in the same way.
QString rootXml(const QString& inner) {
    return QStringLiteral("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                          "<specVersion><major>1</major><minor>0</minor></specVersion>%1</root>")
        .arg(inner);
}

// One description text and the exact list it must give. An empty list stands both for text that
// cannot be read and for devices without a usable service.
struct DescriptionCase {
    const char* name;
    friend void PrintTo(const DescriptionCase& c, std::ostream* out) { *out << c.name; }
    QString text;
    QList<UpnpDevice> devices;
};

// It has two uses: relative control addresses are resolved against it, and its host is the one
// that control addresses and URLBase must share. The folder /dev/ matters, since ctl/cd becomes
// /dev/ctl/cd while /ctl/cm would start at the root.
const QUrl kDescriptionUrl(QStringLiteral("http://10.0.0.5:8080/dev/desc.xml"));

// Builds an expected service. The address is written out in full because it is compared with one
// that has already been resolved.
UpnpService service(const QString& type, const char* url) {
    return UpnpService{type, QUrl(QString::fromLatin1(url))};
}

class Description : public testing::TestWithParam<DescriptionCase> {};

// Comparing whole lists checks the number and the order of the devices along with their fields, so
// a device too many fails as surely as one that is missing.
TEST_P(Description, GivesTheDevicesWithTheirServices) {
    EXPECT_EQ(Upnp::parseDescription(GetParam().text, kDescriptionUrl), GetParam().devices);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Description,
    testing::Values(
        DescriptionCase{
            "relative_control_against_the_description_url",
            rootXml(deviceXml(QStringLiteral("<friendlyName>NAS</friendlyName><UDN>uuid:1</UDN>"
                                             "<serviceList>%1%2</serviceList>")
                                  .arg(serviceXml(kCd, QStringLiteral("ctl/cd")),
                                       serviceXml(kCm, QStringLiteral("/ctl/cm"))))),
            {UpnpDevice{QStringLiteral("NAS"), QStringLiteral("uuid:1"),
                        service(kCd, "http://10.0.0.5:8080/dev/ctl/cd"), std::nullopt}}},
        DescriptionCase{
            "relative_control_against_url_base",
            rootXml(QStringLiteral("<URLBase> http://10.0.0.5:49494/base/ </URLBase>") +
                    deviceXml(QStringLiteral("<friendlyName>TV</friendlyName><UDN>uuid:2</UDN>"
                                             "<serviceList>%1</serviceList>")
                                  .arg(serviceXml(kAvt, QStringLiteral("ctl/av"))))),
            {UpnpDevice{QStringLiteral("TV"), QStringLiteral("uuid:2"), std::nullopt,
                        service(kAvt, "http://10.0.0.5:49494/base/ctl/av")}}},
        DescriptionCase{"absolute_control_on_the_same_host_stays",
                        rootXml(deviceXml(
                            QStringLiteral("<friendlyName>TV</friendlyName><UDN>uuid:3</UDN>"
                                           "<serviceList>%1</serviceList>")
                                .arg(serviceXml(kAvt, QStringLiteral("http://10.0.0.5:1234/av"))))),
                        {UpnpDevice{QStringLiteral("TV"), QStringLiteral("uuid:3"), std::nullopt,
                                    service(kAvt, "http://10.0.0.5:1234/av")}}},
        DescriptionCase{"control_on_another_host_or_scheme_is_dropped",
                        rootXml(deviceXml(
                            QStringLiteral("<friendlyName>TV</friendlyName><UDN>uuid:4</UDN>"
                                           "<serviceList>%1%2%3%4</serviceList>")
                                .arg(serviceXml(kAvt, QStringLiteral("http://10.0.0.99/av")),
                                     serviceXml(kAvt, QStringLiteral("https://10.0.0.5/av")),
                                     serviceXml(kCd, QStringLiteral("file://10.0.0.5/etc/passwd")),
                                     serviceXml(kCd, QStringLiteral("//10.0.0.98/cd"))))),
                        {}},
        DescriptionCase{
            "url_base_on_another_host_is_ignored",
            rootXml(QStringLiteral("<URLBase>http://10.0.0.99/</URLBase>") +
                    deviceXml(QStringLiteral("<friendlyName>TV</friendlyName><UDN>uuid:5</UDN>"
                                             "<serviceList>%1</serviceList>")
                                  .arg(serviceXml(kAvt, QStringLiteral("/av"))))),
            {UpnpDevice{QStringLiteral("TV"), QStringLiteral("uuid:5"), std::nullopt,
                        service(kAvt, "http://10.0.0.5:8080/av")}}},
        DescriptionCase{
            "embedded_devices_in_document_order",
            rootXml(deviceXml(
                QStringLiteral("<friendlyName>Box</friendlyName><UDN>uuid:root</UDN>"
                               "<serviceList>%1</serviceList><deviceList>%2</deviceList>")
                    .arg(
                        serviceXml(kCd, QStringLiteral("/cd")),
                        deviceXml(QStringLiteral("<friendlyName>Box renderer</friendlyName>"
                                                 "<UDN>uuid:sub</UDN><serviceList>%1</serviceList>")
                                      .arg(serviceXml(kAvt, QStringLiteral("/av"))))))),
            {UpnpDevice{QStringLiteral("Box"), QStringLiteral("uuid:root"),
                        service(kCd, "http://10.0.0.5:8080/cd"), std::nullopt},
             UpnpDevice{QStringLiteral("Box renderer"), QStringLiteral("uuid:sub"), std::nullopt,
                        service(kAvt, "http://10.0.0.5:8080/av")}}},
        DescriptionCase{"no_name_or_udn_falls_back_to_the_description_url",
                        rootXml(deviceXml(QStringLiteral("<friendlyName>  </friendlyName>"
                                                         "<serviceList>%1</serviceList>")
                                              .arg(serviceXml(kCd, QStringLiteral("/cd"))))),
                        {UpnpDevice{QStringLiteral("10.0.0.5"),
                                    QStringLiteral("http://10.0.0.5:8080/dev/desc.xml"),
                                    service(kCd, "http://10.0.0.5:8080/cd"), std::nullopt}}},
        DescriptionCase{
            "incomplete_services_and_other_services_make_no_device",
            rootXml(deviceXml(
                QStringLiteral("<UDN>uuid:6</UDN><serviceList>%1<service><serviceType>%2"
                               "</serviceType></service><service><controlURL>/x</controlURL>"
                               "</service></serviceList>")
                    .arg(serviceXml(kCm, QStringLiteral("/cm")), kAvt))),
            {}},
        DescriptionCase{
            "a_later_service_of_a_kind_replaces_the_earlier",
            rootXml(deviceXml(
                QStringLiteral("<friendlyName>TV</friendlyName><UDN>uuid:7</UDN>"
                               "<serviceList>%1%2</serviceList>")
                    .arg(serviceXml(kAvt, QStringLiteral("/av1")),
                         serviceXml(QStringLiteral("urn:schemas-upnp-org:service:AVTransport:2"),
                                    QStringLiteral("/av2"))))),
            {UpnpDevice{QStringLiteral("TV"), QStringLiteral("uuid:7"), std::nullopt,
                        service(QStringLiteral("urn:schemas-upnp-org:service:AVTransport:2"),
                                "http://10.0.0.5:8080/av2")}}},
        DescriptionCase{
            "prefixes_are_ignored_even_undeclared",
            QStringLiteral("<d:root><d:device><d:friendlyName>Odd</d:friendlyName>"
                           "<d:UDN>uuid:8</d:UDN><d:serviceList><d:service><d:serviceType>%1"
                           "</d:serviceType><d:controlURL>/cd</d:controlURL></d:service>"
                           "</d:serviceList></d:device></d:root>")
                .arg(kCd),
            {UpnpDevice{QStringLiteral("Odd"), QStringLiteral("uuid:8"),
                        service(kCd, "http://10.0.0.5:8080/cd"), std::nullopt}}},
        DescriptionCase{"not_xml", QStringLiteral("<html><body>oops</html>"), {}},
        DescriptionCase{"empty", QString(), {}}),
    testing_support::CaseName{});

// --- envelopes ---

TEST(SoapEnvelope, HasTheDeclarationNoWhitespaceEmptyElementsInFullAndEscapedValues) {
    // The arguments are given out of alphabetical order, so the expected text also shows that they
    // are written in the order passed. Sorted, Filter would come first.
    const QString envelope =
        Upnp::soapEnvelope(kCd, QStringLiteral("Browse"),
                           {{QStringLiteral("ObjectID"), QStringLiteral("a&b<c>\"d'")},
                            {QStringLiteral("SortCriteria"), QString()},
                            {QStringLiteral("Filter"), QStringLiteral("*")}});
    // The empty SortCriteria must be an opening and a closing tag, not one self-closing tag. In
    // the first value &, <, > and the double quote are escaped, while the single quote stays as it
    // is.
    EXPECT_EQ(
        envelope,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
                       "<u:Browse xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\">"
                       "<ObjectID>a&amp;b&lt;c&gt;&quot;d'</ObjectID><SortCriteria></SortCriteria>"
                       "<Filter>*</Filter></u:Browse></s:Body></s:Envelope>"));
}

// --- hostile documents ---

TEST(HostileXml, EntityExpansionGivesNoDeviceAndNoEntries) {
    // The device has a complete service, so it would be listed if its name could be read. An empty
    // result therefore comes from the refusal of the document and not from a lack of services.
    const QString device = deviceXml(QStringLiteral("<friendlyName>&payload;</friendlyName>"
                                                    "<serviceList>%1</serviceList>")
                                         .arg(serviceXml(kCd, QStringLiteral("/cd"))));
    // The whole document must be given up. Dropping just the name would not do, since the name
    // would then fall back to the host and a device would still appear.
    EXPECT_TRUE(Upnp::parseDescription(
                    upnp_test::billionLaughs(QStringLiteral("root"),
                                             QStringLiteral("<root>%1</root>").arg(device)),
                    kDescriptionUrl)
                    .isEmpty());
    // The same attack on the other XML reader, which takes content listings. Both need the check
    // because both read text sent by a device on the network.
    EXPECT_TRUE(Upnp::parseDidl(upnp_test::billionLaughs(
                                    QStringLiteral("DIDL-Lite"),
                                    QStringLiteral("<DIDL-Lite><container id=\"1\"><dc:title>"
                                                   "&payload;</dc:title></container></DIDL-Lite>")))
                    .isEmpty());
}

TEST(HostileXml, AWideEntityGivesNoDeviceAtOnceAndWithoutGrowth) {
    // Like the case before, the description is usable apart from its name, which refers to the
    // entity. What differs is the shape of the attack, and that the cost of refusing it is
    // measured too.
    const QString description = upnp_test::wideEntity(
        QStringLiteral("root"),
        QStringLiteral("<root>%1</root>")
            .arg(deviceXml(QStringLiteral("<friendlyName>&payload;</friendlyName>"
                                          "<serviceList>%1</serviceList>")
                               .arg(serviceXml(kCd, QStringLiteral("/cd"))))));
    // Declared outside the lambda, because the measuring call hands back the cost and not the
    // parsed list.
    QList<UpnpDevice> devices;
    const testing_support::ParseCost cost = testing_support::costOf(
        [&] { devices = Upnp::parseDescription(description, kDescriptionUrl); });
    EXPECT_TRUE(devices.isEmpty());
    // The empty list is not proof enough: a reader that first expanded the entity and then refused
    // the document would give one as well. The limits on time and on memory growth tell the two
    // apart.
    EXPECT_LT(cost.milliseconds, testing_support::kHostileTimeLimitMs);
    EXPECT_LT(cost.peakGrowth, testing_support::kHostileGrowthLimit);
}

TEST(HostileXml, AnyDoctypeIsRefusedEvenWithoutEntities) {
    const QString device = deviceXml(QStringLiteral("<friendlyName>Box</friendlyName>"
                                                    "<serviceList>%1</serviceList>")
                                         .arg(serviceXml(kCd, QStringLiteral("/cd"))));
    // The same text is parsed twice, bare and behind a doctype, so that the doctype is the one
    // difference between the two results.
    const QString plain = QStringLiteral("<root>%1</root>").arg(device);
    // The control: without a doctype this text gives exactly one device. If it gave none, the
    // empty result below would prove nothing, so the test stops here.
    ASSERT_EQ(Upnp::parseDescription(plain, kDescriptionUrl).size(), 1);
    EXPECT_TRUE(Upnp::parseDescription(QStringLiteral("<!DOCTYPE root>") + plain, kDescriptionUrl)
                    .isEmpty());
    // A doctype that declares nothing does no harm by itself. Refusing it all the same means that
    // no entity declaration ever has to be judged.
    EXPECT_TRUE(Upnp::parseDidl(QStringLiteral("<!DOCTYPE DIDL-Lite><DIDL-Lite><container "
                                               "id=\"1\"/></DIDL-Lite>"))
                    .isEmpty());
}

TEST(HostileXml, AnExternalEntityIsNeverFetchedNorItsTextUsed) {
    // A real server stands behind the entity's address, so an attempt to fetch it would be counted
    // instead of failing unseen.
    FakeHttpServer secret(QHostAddress(QStringLiteral("127.0.0.3")));
    secret.serve("/secret", testing_support::HttpAnswer::xml("SECRET"));
    const QString url = secret.url("/secret").toString();
    // The letter A before the entity gives the name some text of its own. The test does not fix
    // whether the device is refused or listed under a shortened name, just that the fetched text
    // is not in it.
    const QList<UpnpDevice> devices = Upnp::parseDescription(
        upnp_test::externalEntity(
            QStringLiteral("root"), url,
            QStringLiteral("<root>%1</root>")
                .arg(deviceXml(QStringLiteral("<friendlyName>A&payload;</friendlyName>"
                                              "<serviceList>%1</serviceList>")
                                   .arg(serviceXml(kCd, QStringLiteral("/cd")))))),
        kDescriptionUrl);
    // The listing reader gets the same address, so the one connection count below covers both
    // readers.
    const QList<DlnaEntry> entries = Upnp::parseDidl(upnp_test::externalEntity(
        QStringLiteral("DIDL-Lite"), url,
        QStringLiteral("<DIDL-Lite><container id=\"1\"><title>B&payload;</title></container>"
                       "</DIDL-Lite>")));
    // The condition is never true, so this waits out its 200 ms. A fetch started in the background
    // would need that time to connect, and without the pause the count could be read too early.
    testing_support::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(secret.connections(), 0);
    // Both loops accept an empty list, which is the result when the whole document is refused.
    // They matter if a reader keeps the entry.
    for (const UpnpDevice& device : devices) {
        EXPECT_FALSE(device.name.contains(QStringLiteral("SECRET")));
    }
    for (const DlnaEntry& entry : entries) {
        EXPECT_FALSE(entry.title.contains(QStringLiteral("SECRET")));
    }
}

} // namespace
