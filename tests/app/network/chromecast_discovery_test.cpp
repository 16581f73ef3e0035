// Chromecast discovery: the query bytes, the answer reader over crafted packets, the address
// rule, and the search against our own mDNS responder on loopback (127.0.0.2 and .3).

#include "app/network/cast_names.h"
#include "app/network/chromecast_discovery.h"
#include "cast_printers.h"
#include "mdns_packets.h"
#include "support/case_name.h"
#include "support/fake_mdns_responder.h"
#include "support/fake_network_addresses.h"
#include "support/run_task.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace mdns_packets;
using std::chrono::milliseconds;
using testing_support::FakeMdnsResponder;
using testing_support::FakeNetworkAddresses;
using testing_support::runTask;

namespace {

// An mDNS answer carries no sender of its own, so the parser gets this address as a separate
// argument. The rows whose packet holds no usable A record expect it back as the device address.
const QString kSource = QStringLiteral("127.0.0.2");
const QByteArray kServiceName = dotted(QStringLiteral("_googlecast._tcp.local"));

// The default port matters for the rows without an SRV record: they expect 8009, so the parser has
// to supply it when the packet names none.
ChromecastDevice device(const char* name, const char* address, quint16 port = 8009) {
    return {QString::fromUtf8(name), QString::fromLatin1(address), port};
}

// The expected bytes are a 12-byte header with a question count of 1, then the name as
// length-prefixed labels (0x0b = 11 for "_googlecast", 4 for "_tcp", 5 for "local") and a zero,
// then type 12 (PTR) and class 0x8001. The top bit of that class asks for a unicast answer. 12 +
// 12 + 5 + 6 + 1 + 4 = 40.
TEST(ChromecastQuery, IsTheFortyBytePtrQuestionAskingForAUnicastAnswer) {
    // The explicit length is needed because the data starts with a zero byte; without it
    // QByteArray would stop there and be empty.
    const QByteArray expected("\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00"
                              "\x0b_googlecast\x04_tcp\x05local\x00"
                              "\x00\x0c\x80\x01",
                              40);
    EXPECT_EQ(ChromecastDiscovery::buildQuery(), expected);
}

// One crafted packet and the devices it must give. The lists are compared as a whole, so the order
// of the devices counts too.
struct AnswerCase {
    const char* name;
    QByteArray packet;
    QList<ChromecastDevice> devices;
};

// gtest finds this overload by argument lookup and prints the row's name in a failure instead of
// the raw packet bytes.
void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

// Returns the packet by value so that a table row can chain more records onto it before it asks
// for the bytes. The final 1 is the plain IN class, without the cache-flush bit.
Packet withInstance(const QString& instance) {
    Packet packet;
    packet.record(kServiceName, typePtr, dotted(instance), 1);
    return packet;
}

// The first record begins at offset 12, right after the DNS header, so its owner name is a pointer
// to its own position. A reader without a step limit would follow it forever.
QByteArray selfPointer() {
    Packet packet;
    packet.record(pointer(12), typePtr, dotted(QStringLiteral("x._googlecast._tcp.local")));
    return packet.bytes();
}

// Both variants open with the same good PTR record but must end differently: a name that cannot be
// read discards the whole packet, while RDATA that runs past the end keeps what was read before
// it.
QByteArray ptrThenCut(bool cutName) {
    Packet packet = withInstance(QStringLiteral("Chromecast-1._googlecast._tcp.local"));
    // The literal below is split because a, b and c are hex digits: written together, they would
    // be taken into the \x14 escape.
    if (cutName) {
        // A label of 20 bytes with 3 left.
        packet.raw(QByteArray("\x14"
                              "abc",
                              4));
    } else {
        // An SRV whose RDATA claims 40 bytes, 12 present.
        packet.record(dotted(QStringLiteral("Chromecast-1._googlecast._tcp.local")), typeSrv,
                      srv(8010, dotted(QStringLiteral("abc.local"))), classFlush, 40);
        // Taking bytes off the end cuts into the SRV data itself; the record's header stays whole
        // and still claims the 40 bytes.
        QByteArray bytes = packet.bytes();
        return bytes.left(bytes.size() - 7);
    }
    return packet.bytes();
}

// Together the rows fix the fallbacks. The name is the last "fn=" entry, else the instance's first
// label in lower case; the address is the A record of the SRV target, else the sender; the port
// comes from the SRV, else 8009. Names match without regard to case: "k.local" finds the record of
// "K.local", and the TXT of "TV" belongs to "tv".
const AnswerCase kAnswers[] = {
    {"FullAnswerGivesTheFriendlyNameAtTheAAddress",
     receiverAnswer(QStringLiteral("Chromecast-0123"), "fn=Living Room", a(192, 168, 1, 20)),
     {device("Living Room", "192.168.1.20")}},
    {"SrvPortIsKept",
     receiverAnswer(QStringLiteral("Chromecast-0123"), "fn=Den", a(192, 168, 1, 21), 8010),
     {device("Den", "192.168.1.21", 8010)}},
    {"PtrOnlyNamesTheFirstLabelLowerCasedAtTheSource",
     withInstance(QStringLiteral("Chromecast-ABC._googlecast._tcp.local")).bytes(),
     {device("chromecast-abc", "127.0.0.2")}},
    {"SrvWithoutPtrStillGivesTheDevice",
     Packet()
         .record(dotted(QStringLiteral("Kitchen-1._googlecast._tcp.local")), typeSrv,
                 srv(8009, dotted(QStringLiteral("k.local"))))
         .record(dotted(QStringLiteral("K.local")), typeA, a(10, 0, 0, 7))
         .bytes(),
     {device("kitchen-1", "10.0.0.7")}},
    {"OtherTxtEntriesAreIgnored",
     withInstance(QStringLiteral("tv._googlecast._tcp.local"))
         .record(dotted(QStringLiteral("tv._googlecast._tcp.local")), typeTxt,
                 txt({"id=1", "md=Chromecast", "fnx=no", "rs="}))
         .bytes(),
     {device("tv", "127.0.0.2")}},
    {"ALaterFriendlyNameReplacesAnEarlierOne",
     withInstance(QStringLiteral("tv._googlecast._tcp.local"))
         .record(dotted(QStringLiteral("TV._googlecast._tcp.local")), typeTxt,
                 txt({"fn=First", "fn=Second"}))
         .bytes(),
     {device("Second", "127.0.0.2")}},
    {"AaaaIsSkipped",
     withInstance(QStringLiteral("tv._googlecast._tcp.local"))
         .record(dotted(QStringLiteral("tv._googlecast._tcp.local")), typeSrv,
                 srv(8009, dotted(QStringLiteral("tv.local"))))
         .record(dotted(QStringLiteral("tv.local")), typeAaaa, QByteArray(16, '\x01'))
         .bytes(),
     {device("tv", "127.0.0.2")}},
    {"AnARecordOfFiveBytesIsSkipped",
     withInstance(QStringLiteral("tv._googlecast._tcp.local"))
         .record(dotted(QStringLiteral("tv._googlecast._tcp.local")), typeSrv,
                 srv(8009, dotted(QStringLiteral("tv.local"))))
         .record(dotted(QStringLiteral("tv.local")), typeA, QByteArray(5, '\x01'))
         .bytes(),
     {device("tv", "127.0.0.2")}},
    {"QuestionsAreSkipped",
     [] {
         // The question's name sits at offset 12, and both the record's owner and the end of its
         // RDATA point back to it. Skipping the question must therefore move past it and still
         // leave its bytes readable for pointers.
         Packet packet;
         packet.question(kServiceName);
         packet.record(pointer(12), typePtr, name({QStringLiteral("q")}, 12), 1);
         return packet.bytes();
     }(),
     {device("q", "127.0.0.2")}},
    {"TwoInstancesInOnePacketGiveTwoDevices",
     withInstance(QStringLiteral("one._googlecast._tcp.local"))
         .record(kServiceName, typePtr, dotted(QStringLiteral("two._googlecast._tcp.local")), 1)
         .bytes(),
     {device("one", "127.0.0.2"), device("two", "127.0.0.2")}},
    {"OtherServiceTypesGiveNothing",
     Packet()
         .record(dotted(QStringLiteral("_airplay._tcp.local")), typePtr,
                 dotted(QStringLiteral("tv._airplay._tcp.local")), 1)
         .record(dotted(QStringLiteral("tv._airplay._tcp.local")), typeSrv,
                 srv(7000, dotted(QStringLiteral("tv.local"))))
         .bytes(),
     {}},
    {"CutRdataKeepsTheRecordsBeforeIt", ptrThenCut(false), {device("chromecast-1", "127.0.0.2")}},
    {"CutNameGivesNothing", ptrThenCut(true), {}},
    {"SelfPointerGivesNothing", selfPointer(), {}},
    {"ElevenBytesGiveNothing", QByteArray(11, '\0'), {}},
    {"AnEmptyPacketGivesNothing", QByteArray(), {}},
};

class ChromecastAnswer : public ::testing::TestWithParam<AnswerCase> {};

// The malformed rows also need the parser to return normally: an exception that escaped from it
// would fail the row, even where the expected list is empty.
TEST_P(ChromecastAnswer, GivesTheDevicesItNames) {
    EXPECT_EQ(ChromecastDiscovery::parseResponse(GetParam().packet, kSource), GetParam().devices);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChromecastAnswer, ::testing::ValuesIn(kAnswers),
                         testing_support::CaseName{});

TEST(ChromecastName, FollowsPointersAndResumesAfterTheFirstOne) {
    // "abc" + pointer to "local" at 0.
    const QByteArray packet =
        name({QStringLiteral("local")}) + name({QStringLiteral("abc")}, 0) + QByteArray("\xff", 1);
    // "local" takes 1 + 5 + 1 = 7 bytes, so the second name starts at 7. Its label takes 4 bytes
    // and the pointer 2, so reading resumes at 13, on the 0xff byte, and not behind the "local"
    // that the pointer led to.
    const auto [text, next] = ChromecastDiscovery::_readName(packet, 7);
    EXPECT_EQ(text, QStringLiteral("abc.local"));
    EXPECT_EQ(next, 7 + 4 + 2);
}

TEST(ChromecastName, TakesThirtyTwoStepsAndFailsAtTheThirtyThird) {
    QStringList labels;
    for (int i = 0; i < ChromecastDiscovery::maxNameSteps; ++i) {
        labels.append(QStringLiteral("a"));
    }
    // 32 labels of one letter with 31 dots between them make 63 characters. The literal 32 also
    // pins the value of the constant that the loop uses.
    EXPECT_EQ(ChromecastDiscovery::_readName(name(labels), 0).first.size(), 32 * 2 - 1);
    labels.append(QStringLiteral("a"));
    // A plain try block is used because the text of the error is checked as well as its type.
    try {
        ChromecastDiscovery::_readName(name(labels), 0);
        FAIL() << "33 labels were read";
    } catch (const ChromecastDiscovery::FormatError& error) {
        EXPECT_STREQ(error.what(), "name compression loop");
    }
    // A pointer at itself fails the same way.
    EXPECT_THROW(ChromecastDiscovery::_readName(pointer(0), 0), ChromecastDiscovery::FormatError);
}

TEST(ChromecastName, MalformedUtf8IsReplaced) {
    // The label has 2 bytes: 0xff, which can never occur in UTF-8, and 0x41, the letter A. The A
    // is written as an escape because a bare A after \xff would be read as another hex digit.
    const QByteArray packet("\x02\xff\x41\x00", 4);
    EXPECT_EQ(ChromecastDiscovery::_readName(packet, 0).first, QStringLiteral("\uFFFDA"));
}

// The address is the one an answer claims for the device; the sender is the host the packet came
// from.
struct AddressCase {
    const char* name;
    const char* address;
    const char* sender;
    bool listed; // the listing is 192.168.1.5/24 and 10.1.0.9/16; else the listing failed
    bool accepted;
};

void PrintTo(const AddressCase& row, std::ostream* out) {
    *out << row.name;
}

const AddressCase kAddresses[] = {
    {"TheSendersOwnAddress", "203.0.113.7", "203.0.113.7", true, true},
    {"OnTheSubnetOfAnInterface", "192.168.1.77", "192.168.1.20", true, true},
    {"OnAWiderSubnet", "10.1.200.3", "192.168.1.20", true, true},
    {"OffEverySubnet", "192.168.2.1", "192.168.1.20", true, false},
    {"APublicAddress", "8.8.8.8", "192.168.1.20", true, false},
    {"LoopbackFromAnotherHost", "127.0.0.1", "192.168.1.20", true, false},
    {"AnyOtherAddressWhenTheListingFailed", "192.168.1.77", "192.168.1.20", false, false},
    {"TheSenderWhenTheListingFailed", "192.168.1.20", "192.168.1.20", false, true},
    {"NotAnAddress", "abc", "192.168.1.20", true, false},
};

class ChromecastAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ChromecastAddress, IsAcceptedOnlyFromTheSenderOrTheLan) {
    // Left as it is built here, the listing stands for one that failed; the branch below replaces
    // it with a successful one.
    NetworkAddresses::Listing listing;
    if (GetParam().listed) {
        // The two networks sit on separate interfaces, so the wider-subnet row passes only if the
        // check goes beyond the first interface.
        QNetworkAddressEntry home;
        home.setIp(QHostAddress(QStringLiteral("192.168.1.5")));
        home.setPrefixLength(24);
        QNetworkAddressEntry office;
        office.setIp(QHostAddress(QStringLiteral("10.1.0.9")));
        office.setPrefixLength(16);
        listing = QList<NetworkAddresses::Interface>{{QStringLiteral("eth0"), {home}},
                                                     {QStringLiteral("wlan0"), {office}}};
    }
    EXPECT_EQ(ChromecastDiscovery::acceptsAddress(
                  QString::fromLatin1(GetParam().address),
                  QHostAddress(QString::fromLatin1(GetParam().sender)), listing),
              GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChromecastAddress, ::testing::ValuesIn(kAddresses),
                         testing_support::CaseName{});

// A quick search aimed at the responder; the listing has 10.20.30.5/24.
class ChromecastSearch : public ::testing::Test {
protected:
    static NetworkAddresses::Listing lan() {
        QNetworkAddressEntry entry;
        entry.setIp(QHostAddress(QStringLiteral("10.20.30.5")));
        entry.setPrefixLength(24);
        return QList<NetworkAddresses::Interface>{{QStringLiteral("eth0"), {entry}}};
    }

    ChromecastSearchOptions at(const FakeMdnsResponder& responder) {
        ChromecastSearchOptions options;
        options.endpoint = responder.address();
        options.port = responder.port();
        options.gap = milliseconds(20);
        options.listen = milliseconds(250);
        // Devices are recorded in the order they are announced, which can differ from the sorted
        // result. The lambda holds the fixture, so the search must not outlive the test; runTask
        // carries it to its end first.
        options.onDevice = [this](const ChromecastDevice& found) { announced.append(found); };
        return options;
    }

    FakeNetworkAddresses addresses{lan()};
    QList<ChromecastDevice> announced;
};

// Two loopback addresses let one machine answer as two different senders.
const QHostAddress kHost2(QStringLiteral("127.0.0.2"));
const QHostAddress kHost3(QStringLiteral("127.0.0.3"));

TEST_F(ChromecastSearch, SendsTheQueryThreeTimesAndKeepsReceiversOnTheLan) {
    FakeMdnsResponder responder({
        {kHost2, receiverAnswer(QStringLiteral("a"), "fn=Kitchen", a(10, 20, 30, 40))},
        {kHost3, receiverAnswer(QStringLiteral("b"), "fn=Elsewhere", a(203, 0, 113, 9))},
        {kHost3, receiverAnswer(QStringLiteral("c"), "fn=Hall", a(127, 0, 0, 3))},
    });
    const auto devices = runTask(ChromecastDiscovery::discover(at(responder)));
    EXPECT_EQ(devices, (QList<ChromecastDevice>{device("Hall", "127.0.0.3"),
                                                device("Kitchen", "10.20.30.40")}));
    // Announcements keep the order of arrival, while the returned list above is sorted by name, so
    // Hall and Kitchen change places.
    EXPECT_EQ(announced, (QList<ChromecastDevice>{device("Kitchen", "10.20.30.40"),
                                                  device("Hall", "127.0.0.3")}));
    EXPECT_EQ(responder.queries(), QList<QByteArray>(3, ChromecastDiscovery::buildQuery()));
}

// Neither answer has an A record, so both devices fall back to 127.0.0.2. The address is what
// makes them duplicates, although their names differ.
TEST_F(ChromecastSearch, TheFirstAnswerForAnAddressWins) {
    FakeMdnsResponder responder({
        {kHost2, withInstance(QStringLiteral("first._googlecast._tcp.local")).bytes()},
        {kHost2, withInstance(QStringLiteral("second._googlecast._tcp.local")).bytes()},
    });
    EXPECT_EQ(runTask(ChromecastDiscovery::discover(at(responder))),
              QList<ChromecastDevice>{device("first", "127.0.0.2")});
}

// Zeta is listed first in the responder but must come second in the result, in lower case like
// other names taken from a label.
TEST_F(ChromecastSearch, TwoAnsweringHostsGiveTwoDevicesSortedByName) {
    FakeMdnsResponder responder({
        {kHost2, withInstance(QStringLiteral("Zeta._googlecast._tcp.local")).bytes()},
        {kHost3, withInstance(QStringLiteral("alpha._googlecast._tcp.local")).bytes()},
    });
    EXPECT_EQ(runTask(ChromecastDiscovery::discover(at(responder))),
              (QList<ChromecastDevice>{device("alpha", "127.0.0.3"), device("zeta", "127.0.0.2")}));
}

// The bad packets are listed ahead of the good one, so a search that gave up at the first of them
// would miss "tv". One has a looping name, the other is shorter than the 12-byte header.
TEST_F(ChromecastSearch, GarbageDoesNotStopTheSearch) {
    FakeMdnsResponder responder({
        {kHost3, selfPointer()},
        {kHost3, QByteArray(11, '\x7f')},
        {kHost2, withInstance(QStringLiteral("tv._googlecast._tcp.local")).bytes()},
    });
    EXPECT_EQ(runTask(ChromecastDiscovery::discover(at(responder))),
              QList<ChromecastDevice>{device("tv", "127.0.0.2")});
}

TEST_F(ChromecastSearch, ASocketErrorEndsTheSearchEarlyWithoutFailing) {
    ChromecastSearchOptions options;
    options.endpoint = QHostAddress(QHostAddress::LocalHostIPv6); // not reachable from IPv4
    // The listening time is far above the 5 seconds given to runTask, so the test passes only if
    // the error itself ends the search.
    options.listen = std::chrono::seconds(30);
    EXPECT_TRUE(runTask(ChromecastDiscovery::discover(options), std::chrono::seconds(5)).isEmpty());
}

} // namespace
