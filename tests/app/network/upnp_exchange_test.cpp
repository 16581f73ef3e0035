// UPnP calls against our own HTTP peers on loopback: statuses, answers that are not XML, the time
// limit of each step, size limits, redirects and proxies, and the SOAP requests each renderer
// and browse action sends.

#include "app/network/upnp.h"
#include "app/network/upnp_exception.h"
#include "app/network/upnp_names.h"
#include "app/network/xml_document.h"
#include "parse_cost.h"
#include "support/case_name.h"
#include "support/fake_http_server.h"
#include "support/run_task.h"
#include "upnp_printers.h"
#include "xml_attacks.h"

#include <QElapsedTimer>
#include <QNetworkProxy>

#include <gtest/gtest.h>

#include <functional>

using std::chrono::milliseconds;
using testing_support::FakeHttpServer;
using testing_support::HttpAnswer;
using testing_support::runTask;

namespace {

// Used on both sides of the exchange: rendererAt puts it into the device, and the tests expect it
// back in the SOAPAction header and the envelope.
const QString kAvt = QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1");
const QString kCd = QStringLiteral("urn:schemas-upnp-org:service:ContentDirectory:1");
// One answer serves all renderer actions. Pause, Stop, Seek and SetAVTransportURI succeed with
// this PlayResponse too, so the calls do not compare the response element with the action they
// sent.
const QByteArray kOkAnswer =
    "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<s:Body><u:PlayResponse xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\"/></s:Body>"
    "</s:Envelope>";

// Only the AVTransport service is set and the ContentDirectory is left empty. The control URL path
// must match the one the tests serve, /ctl/avt.
UpnpDevice rendererAt(const FakeHttpServer& server) {
    return UpnpDevice{QStringLiteral("Renderer"), QStringLiteral("uuid:r"), std::nullopt,
                      UpnpService{kAvt, server.url("/ctl/avt")}};
}

// The mirror image of rendererAt: it can be browsed but not played to, and its control path is
// /ctl/cd.
UpnpDevice serverAt(const FakeHttpServer& server) {
    return UpnpDevice{QStringLiteral("Server"), QStringLiteral("uuid:s"),
                      UpnpService{kCd, server.url("/ctl/cd")}, std::nullopt};
}

// The failure text of a task that must fail with UpnpException.
template <class T>
QString failureOf(QCoro::Task<T> task, milliseconds timeout = milliseconds(15000)) {
    // The result of the task is discarded. An exception of another type is not caught here and so
    // fails the calling test, which keeps a wrong kind of error from passing as the expected one.
    try {
        runTask(std::move(task), timeout);
    } catch (const UpnpException& error) {
        // what() carries the "UpnpException: " prefix that the expected texts below include, while
        // message() gives the text without it.
        return QString::fromUtf8(error.what());
    }
    // Returning a marker instead of asserting lets the caller's comparison fail with a readable
    // text when the task succeeds.
    return QStringLiteral("(no failure)");
}

TEST(UpnpCall, AStatusOf500FailsWithTheStatus) {
    FakeHttpServer renderer;
    // The body is a SOAP fault with error code 701, yet the expected text holds only the HTTP
    // status, so the code inside the fault is not passed on.
    renderer.serve("/ctl/avt",
                   HttpAnswer::xml("<s:Envelope><s:Body><s:Fault><detail><UPnPError><errorCode>701"
                                   "</errorCode></UPnPError></detail></s:Fault></s:Body>"
                                   "</s:Envelope>",
                                   500));
    EXPECT_EQ(failureOf(Upnp::pause(rendererAt(renderer))),
              QStringLiteral("UpnpException: HTTP 500"));
}

TEST(UpnpCall, AnAnswerThatIsNotXmlIsMalformed) {
    FakeHttpServer renderer;
    // Play needs no value from the answer, but the body must still parse as XML for the call to
    // succeed.
    renderer.serve("/ctl/avt", HttpAnswer::xml("OK, playing"));
    EXPECT_EQ(failureOf(Upnp::play(rendererAt(renderer))),
              QStringLiteral("UpnpException: malformed response"));
}

TEST(UpnpCall, ARedirectIsAnswerNotFollowed) {
    FakeHttpServer elsewhere(QHostAddress(QStringLiteral("127.0.0.3")));
    FakeHttpServer renderer;
    // The body "moved" is deliberately not XML. A malformed response as the result shows that the
    // 302 was taken as the final answer and its own body was read.
    HttpAnswer moved = HttpAnswer::xml("moved", 302);
    moved.headers.append({"Location", elsewhere.url("/ctl/avt").toEncoded()});
    renderer.serve("/ctl/avt", moved);
    EXPECT_EQ(failureOf(Upnp::play(rendererAt(renderer))),
              QStringLiteral("UpnpException: malformed response"));
    EXPECT_EQ(elsewhere.connections(), 0);
}

TEST(UpnpCall, GoesDirectEvenWhenTheApplicationHasAProxy) {
    FakeHttpServer proxy(QHostAddress(QStringLiteral("127.0.0.3")));
    FakeHttpServer renderer;
    renderer.serve("/ctl/avt", HttpAnswer::xml(kOkAnswer));
    // The application proxy is shared by the whole process, so it has to be reset before the test
    // ends or later tests would run with it.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.3"), proxy.port()));
    // EXPECT_NO_THROW catches the exception and lets the test go on, so the reset on the next line
    // runs even when the call fails.
    EXPECT_NO_THROW(runTask(Upnp::play(rendererAt(renderer))));
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    EXPECT_EQ(proxy.connections(), 0);
    EXPECT_EQ(renderer.requests().size(), 1);
}

TEST(UpnpCall, DevicesWithoutTheServiceFailBeforeSending) {
    // Both services are empty and no server is running, so each message can come only from the
    // check made before any connection.
    const UpnpDevice nothing{QStringLiteral("X"), QStringLiteral("uuid:x"), std::nullopt,
                             std::nullopt};
    EXPECT_EQ(failureOf(Upnp::play(nothing)), QStringLiteral("UpnpException: not a renderer"));
    EXPECT_EQ(failureOf(Upnp::browsePage(nothing, QStringLiteral("0"))),
              QStringLiteral("UpnpException: not a media server"));
}

TEST(UpnpCall, SendsTheSoapHeadersAndTheEnvelope) {
    FakeHttpServer renderer;
    renderer.serve("/ctl/avt", HttpAnswer::xml(kOkAnswer));
    runTask(Upnp::play(rendererAt(renderer)));
    ASSERT_EQ(renderer.requests().size(), 1);
    const auto& request = renderer.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/ctl/avt");
    EXPECT_EQ(request.headers.value("content-type"), "text/xml; charset=\"utf-8\"");
    // The quotation marks are part of the header value, around the service type, a "#" and the
    // action name.
    EXPECT_EQ(request.headers.value("soapaction"),
              "\"urn:schemas-upnp-org:service:AVTransport:1#Play\"");
    // Asks the device for an uncompressed body.
    EXPECT_EQ(request.headers.value("accept-encoding"), "identity");
    // Comparing with soapEnvelope shows that the body is sent unchanged as UTF-8, not that the
    // envelope is right. The RendererAction cases below check its structure by parsing it.
    EXPECT_EQ(QString::fromUtf8(request.body),
              Upnp::soapEnvelope(kAvt, QStringLiteral("Play"),
                                 {{QStringLiteral("InstanceID"), QStringLiteral("0")},
                                  {QStringLiteral("Speed"), QStringLiteral("1")}}));
}

// --- the actions and their arguments ---

struct ActionCase {
    const char* name;
    // The device is taken by value and moved on into the call, so the lambdas hold no reference to
    // a temporary.
    std::function<QCoro::Task<void>(UpnpDevice)> call;
    QString action;
    // Leaves out InstanceID, which the test puts in front for all cases.
    UpnpArguments arguments;
    friend void PrintTo(const ActionCase& c, std::ostream* out) { *out << c.name; }
};

class RendererAction : public testing::TestWithParam<ActionCase> {};

TEST_P(RendererAction, PostsInstanceZeroFirstAndTheArgumentsInOrder) {
    FakeHttpServer renderer;
    renderer.serve("/ctl/avt", HttpAnswer::xml(kOkAnswer));
    runTask(GetParam().call(rendererAt(renderer)));
    ASSERT_EQ(renderer.requests().size(), 1);
    // The request is parsed instead of compared as text, so this check does not depend on
    // soapEnvelope's own output.
    const auto envelope = XmlDocument::parse(QString::fromUtf8(renderer.requests()[0].body));
    ASSERT_TRUE(envelope);
    const auto body = envelope->firstDescendant(QStringLiteral("Body"));
    ASSERT_TRUE(body);
    const QList<XmlElement> actions = body->childElements();
    // Exactly one element may stand in the Body, and it is the action. The ASSERT also protects
    // the indexing below.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0].localName(), GetParam().action);
    UpnpArguments sent;
    // Collects names and values in document order. The values are compared with the raw arguments,
    // so "&" and "<" in the metadata must be escaped on sending and come back unchanged from
    // parsing.
    for (const XmlElement& argument : actions[0].childElements()) {
        sent.append({argument.localName(), argument.content()});
    }
    UpnpArguments expected{{QStringLiteral("InstanceID"), QStringLiteral("0")}};
    expected += GetParam().arguments;
    // Both are lists, so a right set of arguments in the wrong order fails as well.
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(renderer.requests()[0].headers.value("soapaction"),
              "\"" + kAvt.toUtf8() + "#" + GetParam().action.toUtf8() + "\"");
}

// The space in the path is there to show the encoding: CurrentURI must carry "a%20b.mkv". Nothing
// is fetched from this address, which is only passed on as text.
const QUrl kMedia(QStringLiteral("http://127.0.0.1:9/a b.mkv"));

// The seek cases fix the time format. 3600000 ms is one hour and gives "1:00:00", with the hour
// not padded. 36005400 ms is ten hours and 5.4 seconds and gives "10:00:05", with the fraction
// dropped and the seconds padded.
INSTANTIATE_TEST_SUITE_P(
    Cases, RendererAction,
    testing::Values(
        ActionCase{
            "set_media",
            [](UpnpDevice d) {
                // The expected metadata is built with the same didlFor call, so this case checks
                // that it arrives whole, not what it contains.
                return Upnp::setMedia(std::move(d), kMedia, QStringLiteral("video/x-matroska"),
                                      QStringLiteral("A & B"));
            },
            QStringLiteral("SetAVTransportURI"),
            {{QStringLiteral("CurrentURI"), QStringLiteral("http://127.0.0.1:9/a%20b.mkv")},
             {QStringLiteral("CurrentURIMetaData"),
              Upnp::didlFor(kMedia, QStringLiteral("video/x-matroska"), QStringLiteral("A & B"))}}},
        ActionCase{"play",
                   [](UpnpDevice d) { return Upnp::play(std::move(d)); },
                   QStringLiteral("Play"),
                   {{QStringLiteral("Speed"), QStringLiteral("1")}}},
        ActionCase{"pause",
                   [](UpnpDevice d) { return Upnp::pause(std::move(d)); },
                   QStringLiteral("Pause"),
                   {}},
        ActionCase{"stop",
                   [](UpnpDevice d) { return Upnp::stop(std::move(d)); },
                   QStringLiteral("Stop"),
                   {}},
        ActionCase{"seek_an_hour",
                   [](UpnpDevice d) { return Upnp::seek(std::move(d), milliseconds(3600000)); },
                   QStringLiteral("Seek"),
                   {{QStringLiteral("Unit"), QStringLiteral("REL_TIME")},
                    {QStringLiteral("Target"), QStringLiteral("1:00:00")}}},
        ActionCase{"seek_ten_hours_five",
                   [](UpnpDevice d) { return Upnp::seek(std::move(d), milliseconds(36005400)); },
                   QStringLiteral("Seek"),
                   {{QStringLiteral("Unit"), QStringLiteral("REL_TIME")},
                    {QStringLiteral("Target"), QStringLiteral("10:00:05")}}}),
    testing_support::CaseName{});

TEST(UpnpBrowse, AsksForAPageOf100AndReadsTheAnswer) {
    FakeHttpServer server;
    // The DIDL inside Result is escaped text, so it is parsed twice: once as part of the envelope
    // and then as a document of its own, from which the container titled "Music" is read.
    server.serve("/ctl/cd",
                 HttpAnswer::xml("<s:Envelope><s:Body><u:BrowseResponse><Result>&lt;DIDL-Lite&gt;"
                                 "&lt;container id=\"7\"&gt;&lt;dc:title&gt;Music&lt;/dc:title&gt;"
                                 "&lt;/container&gt;&lt;/DIDL-Lite&gt;</Result><NumberReturned>1"
                                 "</NumberReturned><TotalMatches>201</TotalMatches>"
                                 "</u:BrowseResponse></s:Body></s:Envelope>"));
    const DlnaPage page = runTask(Upnp::browsePage(serverAt(server), QStringLiteral("64$1"), 200));
    ASSERT_EQ(page.entries.size(), 1);
    EXPECT_EQ(page.entries[0].title, QStringLiteral("Music"));
    // The next start is the requested start plus the number returned, 200 + 1 = 201. That equals
    // TotalMatches, so there is no further page.
    EXPECT_EQ(page.nextStart, 201);
    EXPECT_FALSE(page.hasMore);
    ASSERT_EQ(server.requests().size(), 1);
    // The start of 200 passed above appears as StartingIndex, and the page size is a fixed 100.
    // SortCriteria is sent even though it is empty.
    EXPECT_EQ(
        QString::fromUtf8(server.requests()[0].body),
        Upnp::soapEnvelope(kCd, QStringLiteral("Browse"),
                           {{QStringLiteral("ObjectID"), QStringLiteral("64$1")},
                            {QStringLiteral("BrowseFlag"), QStringLiteral("BrowseDirectChildren")},
                            {QStringLiteral("Filter"), QStringLiteral("*")},
                            {QStringLiteral("StartingIndex"), QStringLiteral("200")},
                            {QStringLiteral("RequestedCount"), QStringLiteral("100")},
                            {QStringLiteral("SortCriteria"), QString()}}));
}

// --- time limits of each step ---

struct StepCase {
    const char* name;
    std::function<void(FakeHttpServer&)> arrange;
    // The part of the failure text that names the step, so a timeout in the wrong step fails the
    // case even if the timing fits.
    QString step;
    friend void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }
};

class StepLimit : public testing::TestWithParam<StepCase> {};

TEST_P(StepLimit, EachStepHasItsOwnLimit) {
    FakeHttpServer device;
    GetParam().arrange(device);
    QElapsedTimer clock;
    clock.start();
    // The 300 ms at the end is the limit for a single step, replacing the default to keep the
    // cases short. The failure text is kept so that both the kind of failure and the step can be
    // checked.
    const QString failure =
        failureOf(Upnp::_http(QByteArrayLiteral("GET"), device.url("/d.xml"), {}, std::nullopt,
                              Upnp::descriptionLimit, milliseconds(300)));
    const qint64 elapsed = clock.elapsed();
    EXPECT_TRUE(failure.contains(QStringLiteral("timed out"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(GetParam().step)) << failure.toStdString();
    // The lower bound shows that the limit was really waited for, with 50 ms of slack for coarse
    // timers. The upper one is below the two seconds the trickling body takes, so that case passes
    // only if the limit covers the whole body and not the pause between bytes.
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 1500);
}

// The cases follow an exchange from connecting through waiting for the response to reading the
// body, where it can stall in two ways.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepLimit,
    testing::Values(
        StepCase{"connect_never_completes", [](FakeHttpServer& s) { s.refuseAccept(); },
                 QStringLiteral("connecting")},
        StepCase{"accepted_but_silent",
                 [](FakeHttpServer& s) { s.serve("/d.xml", HttpAnswer::silent()); },
                 QStringLiteral("waiting for the response")},
        // A byte every 100 ms never leaves the line idle for long, but the body takes 2 s.
        StepCase{"body_trickles",
                 [](FakeHttpServer& s) {
                     HttpAnswer slow = HttpAnswer::xml(QByteArray(20, 'x'));
                     slow.mode = HttpAnswer::Mode::Trickle;
                     slow.gap = milliseconds(100);
                     s.serve("/d.xml", slow);
                 },
                 QStringLiteral("reading the response")},
        StepCase{"body_announced_but_never_sent",
                 [](FakeHttpServer& s) {
                     // Four bytes arrive where 1000 are announced. The header is complete, so the
                     // wait for the response ends and the stall falls into the reading step.
                     HttpAnswer lying = HttpAnswer::xml("<a/>");
                     lying.announcedLength = 1000;
                     s.serve("/d.xml", lying);
                 },
                 QStringLiteral("reading the response")}),
    testing_support::CaseName{});

// --- size limits ---

struct SizeCase {
    const char* name;
    qsizetype bodySize;
    // Without an announced length the client learns the size only by counting the bytes as they
    // arrive, so both ways of noticing an oversized body are covered.
    bool announced;
    bool tooLarge;
    friend void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }
};

class SizeLimit : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeLimit, ABodyPastTheLimitIsTooLarge) {
    FakeHttpServer device;
    // The content is filler and not XML, which is fine here because _http returns the raw body
    // without parsing it.
    HttpAnswer answer = HttpAnswer::xml(QByteArray(GetParam().bodySize, 'x'));
    answer.noLength = !GetParam().announced;
    device.serve("/big", answer);
    if (GetParam().tooLarge) {
        EXPECT_EQ(failureOf(Upnp::_http(QByteArrayLiteral("GET"), device.url("/big"), {},
                                        std::nullopt, 1000)),
                  QStringLiteral("UpnpException: response too large"));
    } else {
        // A body within the limit must come back complete, not cut, hence the comparison of its
        // size.
        EXPECT_EQ(runTask(Upnp::_http(QByteArrayLiteral("GET"), device.url("/big"), {},
                                      std::nullopt, 1000))
                      .size(),
                  GetParam().bodySize);
    }
}

// The limit is inclusive: 1000 bytes pass and 1001 fail, in the same way with and without an
// announced length.
INSTANTIATE_TEST_SUITE_P(Cases, SizeLimit,
                         testing::Values(SizeCase{"at_the_limit_announced", 1000, true, false},
                                         SizeCase{"past_the_limit_announced", 1001, true, true},
                                         SizeCase{"at_the_limit_unannounced", 1000, false, false},
                                         SizeCase{"past_the_limit_unannounced", 1001, false, true}),
                         testing_support::CaseName{});

TEST(SizeLimit, AnAnnouncedOversizeFailsAtOnceWithoutWaitingForTheBody) {
    FakeHttpServer device;
    HttpAnswer huge = HttpAnswer::xml("<root/>");
    // One byte more than allowed is announced while only the seven bytes of "<root/>" are there,
    // so nothing but the header can cause the failure.
    huge.announcedLength = Upnp::descriptionLimit + 1;
    device.serve("/d.xml", huge);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(Upnp::_http(QByteArrayLiteral("GET"), device.url("/d.xml"), {},
                                    std::nullopt, Upnp::descriptionLimit)),
              QStringLiteral("UpnpException: response too large"));
    // Well below the six seconds a silent device is given, which shows that the failure comes from
    // the announced length and not from a timeout.
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(SizeLimit, DescriptionsStopAt1MiBAndAnswersAt8MiB) {
    FakeHttpServer device;
    const QByteArray head =
        "<root><device><friendlyName>Big</friendlyName><serviceList><service><serviceType>"
        "urn:schemas-upnp-org:service:ContentDirectory:1</serviceType><controlURL>/cd"
        "</controlURL></service></serviceList></device><!--";
    const QByteArray description = head + QByteArray(Upnp::descriptionLimit, '-') + "--></root>";
    HttpAnswer answer = HttpAnswer::xml(description);
    // Leaves the length unannounced, so the size can be noticed only while reading. describe
    // answers with an empty list where the renderer call further down throws.
    answer.noLength = true;
    device.serve("/d.xml", answer);
    EXPECT_TRUE(runTask(Upnp::describe(device.url("/d.xml"))).isEmpty());

    FakeHttpServer renderer;
    HttpAnswer bigAnswer =
        HttpAnswer::xml("<a><!--" + QByteArray(Upnp::answerLimit, '-') + "--></a>");
    renderer.serve("/ctl/avt", bigAnswer);
    EXPECT_EQ(failureOf(Upnp::play(rendererAt(renderer))),
              QStringLiteral("UpnpException: response too large"));
}

// --- hostile answers ---

TEST(HostileAnswer, EntityExpansionIsMalformedAndAnExternalEntityIsNeverFetched) {
    // Stands on another loopback address and only counts: one connection here would mean that the
    // parser had fetched the external entity.
    FakeHttpServer secret(QHostAddress(QStringLiteral("127.0.0.3")));
    secret.serve("/secret", HttpAnswer::xml("SECRET"));
    FakeHttpServer server;
    server.serve("/ctl/cd",
                 HttpAnswer::xml(upnp_test::billionLaughs(
                                     QStringLiteral("s:Envelope"),
                                     QStringLiteral("<s:Envelope><s:Body><u:BrowseResponse>"
                                                    "<Result>&payload;</Result></u:BrowseResponse>"
                                                    "</s:Body></s:Envelope>"))
                                     .toUtf8()));
    EXPECT_EQ(failureOf(Upnp::browsePage(serverAt(server), QStringLiteral("0"))),
              QStringLiteral("UpnpException: malformed response"));

    // Serving the same path again replaces the first answer, so the second browse meets the
    // external entity, whose address is that of the secret server.
    server.serve("/ctl/cd",
                 HttpAnswer::xml(upnp_test::externalEntity(
                                     QStringLiteral("s:Envelope"), secret.url("/secret").toString(),
                                     QStringLiteral("<s:Envelope><s:Body><u:BrowseResponse>"
                                                    "<Result>&payload;</Result><NumberReturned>0"
                                                    "</NumberReturned></u:BrowseResponse></s:Body>"
                                                    "</s:Envelope>"))
                                     .toUtf8()));
    // Two outcomes are accepted: a page without entries, or a malformed response. What has to hold
    // in either case is that the secret server is not contacted.
    try {
        const DlnaPage page = runTask(Upnp::browsePage(serverAt(server), QStringLiteral("0")));
        EXPECT_TRUE(page.entries.isEmpty());
    } catch (const UpnpException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("malformed response"));
    }
    // Waits out 200 ms, since the condition is never true, so that a late connection is counted
    // before the check.
    testing_support::waitUntil([] { return false; }, milliseconds(200));
    EXPECT_EQ(secret.connections(), 0);
}

TEST(HostileAnswer, AWideEntityInTheResultsDidlGivesNoEntriesAtOnce) {
    // The entity is declared inside the DIDL, not in the envelope. Escaping the DIDL for the
    // Result element lets the outer parse succeed, so the entity is met only in the second parse.
    const QString didl = upnp_test::wideEntity(
        QStringLiteral("DIDL-Lite"),
        QStringLiteral("<DIDL-Lite><item id=\"1\"><dc:title>&payload;</dc:title><res "
                       "protocolInfo=\"http-get:*:video/mp4:*\">http://127.0.0.1/1.mp4</res>"
                       "</item></DIDL-Lite>"));
    FakeHttpServer server;
    server.serve("/ctl/cd",
                 HttpAnswer::xml(QStringLiteral("<s:Envelope><s:Body><u:BrowseResponse><Result>%1"
                                                "</Result><NumberReturned>1</NumberReturned>"
                                                "<TotalMatches>1</TotalMatches></u:BrowseResponse>"
                                                "</s:Body></s:Envelope>")
                                     .arg(didl.toHtmlEscaped())
                                     .toUtf8()));
    DlnaPage page;
    // The browse runs inside the measured function and stores its page through a reference, so one
    // run gives both the result and its cost. The cost covers the whole exchange, including the
    // request.
    const testing_support::ParseCost cost = testing_support::costOf(
        [&] { page = runTask(Upnp::browsePage(serverAt(server), QStringLiteral("0"))); });
    // Unlike the expansion in the envelope above, this does not throw: the unusable DIDL just
    // gives no entries. hasMore is false because one of one match counts as returned.
    EXPECT_TRUE(page.entries.isEmpty());
    EXPECT_FALSE(page.hasMore);
    // An empty page alone could also come after an expensive expansion, so time and memory growth
    // are limited as well.
    EXPECT_LT(cost.milliseconds, testing_support::kHostileTimeLimitMs);
    EXPECT_LT(cost.peakGrowth, testing_support::kHostileGrowthLimit);
}

} // namespace
