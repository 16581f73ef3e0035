// Cast targets and cast sessions on loopback: a recording renderer (our own HTTP server answering
// every AVTransport action), our own Cast receiver fetching from the local media server, and
// the searches of discovery, real fakes and injected ones.

#include "app/network/cast_session.h"
#include "app/network/cast_target.h"
#include "app/network/chromecast_discovery.h"
#include "app/network/chromecast_exception.h"
#include "app/network/socket_exception.h"
#include "app/network/upnp.h"
#include "app/network/upnp_exception.h"
#include "app/network/upnp_names.h"
#include "mdns_packets.h"
#include "support/case_name.h"
#include "support/fake_cast_receiver.h"
#include "support/fake_http_server.h"
#include "support/fake_mdns_responder.h"
#include "support/fake_network_addresses.h"
#include "support/fake_ssdp_responder.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using std::chrono::microseconds;
using std::chrono::milliseconds;
using testing_support::CaseName;
using testing_support::FakeCastReceiver;
using testing_support::FakeHttpServer;
using testing_support::FakeMdnsResponder;
using testing_support::FakeNetworkAddresses;
using testing_support::HttpAnswer;
using testing_support::HttpRequest;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

using Json = nlohmann::ordered_json;

const QString kAvt = QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1");
// One body serves every action, refused ones included: only the HTTP status differs. It has no
// RelTime, so it also stands for a position answer that gives no time.
const QByteArray kOk =
    "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<s:Body><u:Response xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\"/></s:Body>"
    "</s:Envelope>";

NetworkAddresses::Listing loopbackListing() {
    QNetworkAddressEntry entry;
    entry.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
    entry.setPrefixLength(8);
    return QList<NetworkAddresses::Interface>{{QStringLiteral("v0"), {entry}}};
}

// A renderer that answers every action with success (or the status a test sets for one
// action) and records each action with the time it came.
class RecordingRenderer {
public:
    struct Action {
        QString name;
        QByteArray body;
        qint64 at; // ms since the renderer was made
    };

    // The handler captures this, so a renderer must stay where it was made: moving it would leave
    // the handler with a stale pointer.
    RecordingRenderer() {
        clock_.start();
        http_->setHandler([this](const HttpRequest& request) {
            // The header value is quoted and ends in the action name, as in
            // "urn:schemas-upnp-org:service:AVTransport:1#Play" with its quotes. Cutting after the
            // last '#' leaves Play and the closing quote, which chopped(1) removes.
            const QByteArray soapAction = request.headers.value("soapaction");
            const QString name =
                QString::fromLatin1(soapAction.mid(soapAction.lastIndexOf('#') + 1).chopped(1));
            // Recorded before the answer is chosen, so a refused action appears in the list too.
            actions_.append({name, request.body, clock_.elapsed()});
            // Queued positions go first, even when a failure status is set for GetPositionInfo.
            // Once they are used up, the action is answered like the others, with kOk and the
            // status from failing_.
            if (name == UpnpNames::action::getPositionInfo && !positions_.isEmpty()) {
                return HttpAnswer::xml(positionAnswer(positions_.takeFirst()), 200);
            }
            return HttpAnswer::xml(kOk, failing_.value(name, 200));
        });
    }

    // The control URL leads back to this object's own server, so it has to be asked for before
    // die() destroys that server.
    UpnpDevice device() const {
        return UpnpDevice{QStringLiteral("Recording TV"), QStringLiteral("uuid:tv"), std::nullopt,
                          UpnpService{kAvt, http_->url("/ctl/avt")}};
    }
    // The status holds for each later answer to the action, not just the next one; setting it
    // again replaces it.
    void fail(const QString& action, int status) { failing_.insert(action, status); }
    // The RelTime of the next GetPositionInfo answers, one each; then an answer without one.
    void reportPositions(QStringList relTimes) { positions_ = std::move(relTimes); }
    // Stops answering at all: its port is closed.
    void die() { http_.reset(); }

    QStringList names() const {
        QStringList names;
        for (const Action& action : actions_) {
            names.append(action.name);
        }
        return names;
    }
    const QList<Action>& actions() const { return actions_; }
    // Finds the first action of that name only. Tests that care about repeats, such as several
    // seeks, go through actions() instead.
    std::optional<Action> action(const QString& name) const {
        for (const Action& action : actions_) {
            if (action.name == name) {
                return action;
            }
        }
        return std::nullopt;
    }

private:
    // Held by pointer so that die() can destroy the server while the recorded actions stay
    // readable.
    std::unique_ptr<FakeHttpServer> http_ = std::make_unique<FakeHttpServer>();
    QElapsedTimer clock_;
    QList<Action> actions_;
    QMap<QString, int> failing_;
    QStringList positions_;

    // The text goes in as it is, so a test can also send something that is not a time, such as
    // NOT_IMPLEMENTED.
    static QByteArray positionAnswer(const QString& relTime) {
        return "<?xml version=\"1.0\"?><s:Envelope "
               "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
               "<u:GetPositionInfoResponse xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\">"
               "<Track>1</Track><RelTime>" +
               relTime.toUtf8() + "</RelTime></u:GetPositionInfoResponse></s:Body></s:Envelope>";
    }
};

// The text of a task's failure of type E.
template <class E, class T> QString failureOf(QCoro::Task<T> task) {
    // Only E and types derived from it are caught. Another exception escapes to GoogleTest and
    // fails the test, so a matching text also proves the type.
    try {
        runTask(std::move(task), milliseconds(15000));
    } catch (const E& error) {
        return QString::fromUtf8(error.what());
    }
    // A task that succeeds gives this text, which equals none of the expected messages, so the
    // caller's comparison fails visibly.
    return QStringLiteral("(no failure)");
}

// Spins the event loop for a while.
void pause(milliseconds time) {
    // The condition never holds, so the wait lasts its full time while events, and with them the
    // fakes' answers, are still handled.
    waitUntil([] { return false; }, time);
}

// Gives each test a small media file and a loopback-only view of the network. Sessions are made in
// the test bodies, so they are gone before the clip and its directory are removed.
class CastFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        clip_ = dir_.filePath(QStringLiteral("song.ogg"));
        QFile file(clip_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content is 4096 letters, not real Ogg audio; nothing here decodes it. The QFile
        // closes at the end of SetUp, which flushes the clip to disk before the test body runs.
        ASSERT_EQ(file.write(QByteArray(4096, 'o')), 4096);
    }

    // Sessions are shared because a running stop() has to keep its session alive after the caller
    // lets go. Each one gets a media server of its own, so ports and tokens are not shared between
    // sessions.
    std::shared_ptr<CastSession> sessionFor(CastTarget target, CastSessionOptions options = {}) {
        return std::make_shared<CastSession>(std::move(target),
                                             std::make_unique<LocalMediaServer>(), options);
    }

    // Shortens the waits around seeking. Tests that measure them allow a little timer slack: at
    // least 140 ms for the 150 ms delay, and at least 95 ms for the 100 ms retry.
    static CastSessionOptions quick() {
        CastSessionOptions options;
        options.seekDelay = milliseconds(150);
        options.seekRetryDelay = milliseconds(100);
        return options;
    }

    FakeNetworkAddresses addresses_{loopbackListing()};
    QTemporaryDir dir_;
    QString clip_;
};

// ---------------------------------------------------------------------------------------------
// Targets

TEST(CastTargetValue, HoldsOneReceiverAndNamesItsHost) {
    const UpnpDevice renderer{QStringLiteral("TV"), QStringLiteral("uuid:tv"), std::nullopt,
                              UpnpService{kAvt, QUrl(QStringLiteral("http://10.0.0.9:49152/c"))}};
    const CastTarget dlna = CastTarget::forDlna(renderer);
    EXPECT_EQ(dlna.dlna(), renderer);
    EXPECT_EQ(dlna.chromecast(), std::nullopt);
    EXPECT_EQ(dlna.host(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(dlna.name(), QStringLiteral("TV"));

    // Without an AVTransport service there is no control URL to take a host from, so the host is
    // empty while the target itself is still valid.
    const CastTarget serviceless = CastTarget::forDlna(
        UpnpDevice{QStringLiteral("Odd"), QString(), std::nullopt, std::nullopt});
    EXPECT_EQ(serviceless.host(), std::nullopt);

    const ChromecastDevice device{QStringLiteral("Kitchen"), QStringLiteral("10.0.0.7"), 8009};
    const CastTarget cast = CastTarget::forChromecast(device);
    EXPECT_EQ(cast.chromecast(), device);
    EXPECT_EQ(cast.dlna(), std::nullopt);
    EXPECT_EQ(cast.host(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(cast.name(), QStringLiteral("Kitchen"));
}

// A search that gives its devices after a while, or fails.
template <class T>
QCoro::Task<QList<T>> searchGiving(QList<T> devices, milliseconds after, bool fails = false,
                                   bool* ended = nullptr) {
    // The device list is a by-value parameter, so it lives in the coroutine frame across this
    // suspension. The flag behind ended is only pointed to and has to outlive the task.
    co_await QCoro::sleepFor(after);
    // Set before the throw, so the flag tells that the search ran to its end whether it succeeded
    // or failed.
    if (ended) {
        *ended = true;
    }
    if (fails) {
        throw UpnpException(QStringLiteral("HTTP 500"));
    }
    co_return devices;
}

// Each search takes 300 ms, so one after the other they would need at least 600 ms; staying under
// 550 ms shows that they overlap. Sorted by name alone, "Aardvark TV" would stand between "A" and
// "b", so its last place shows that Chromecasts are listed first.
TEST(CastDiscovery, ListsTheChromecastsFirstAndRunsBothSearchesAtOnce) {
    const ChromecastDevice b{QStringLiteral("b"), QStringLiteral("10.0.0.2"), 8009};
    const ChromecastDevice a{QStringLiteral("A"), QStringLiteral("10.0.0.3"), 8009};
    const UpnpDevice tv{QStringLiteral("Aardvark TV"), QStringLiteral("uuid:1"), std::nullopt,
                        UpnpService{kAvt, QUrl(QStringLiteral("http://10.0.0.4/c"))}};
    CastSearches searches{[&] {
                              return searchGiving(QList<ChromecastDevice>{a, b}, milliseconds(300));
                          },
                          [&] { return searchGiving(QList<UpnpDevice>{tv}, milliseconds(300)); }};
    QElapsedTimer clock;
    clock.start();
    const QList<CastTarget> targets = runTask(CastTarget::discover(searches));
    EXPECT_LT(clock.elapsed(), 550);
    EXPECT_EQ(targets, (QList<CastTarget>{CastTarget::forChromecast(a),
                                          CastTarget::forChromecast(b), CastTarget::forDlna(tv)}));
}

// The renderer search fails after 10 ms while the Chromecast search runs for 200 ms. The flag can
// only be true if discover() waited for the slower search before it passed the failure on.
TEST(CastDiscovery, AFailedSearchFailsItAfterBothEnded) {
    bool castsEnded = false;
    CastSearches searches{[&] {
                              return searchGiving(QList<ChromecastDevice>{}, milliseconds(200),
                                                  false, &castsEnded);
                          },
                          [] { return searchGiving(QList<UpnpDevice>{}, milliseconds(10), true); }};
    EXPECT_EQ(failureOf<UpnpException>(CastTarget::discover(searches)),
              QStringLiteral("UpnpException: HTTP 500"));
    EXPECT_TRUE(castsEnded);
}

TEST(CastDiscovery, SearchesTheLanForCastReceiversAndMediaRenderers) {
    // A Cast receiver answering mDNS from 127.0.0.2, and a renderer answering SSDP with the
    // address of its description.
    FakeMdnsResponder mdns({{QHostAddress(QStringLiteral("127.0.0.2")),
                             mdns_packets::receiverAnswer(QStringLiteral("tv"), "fn=Den",
                                                          mdns_packets::a(127, 0, 0, 2))}});
    FakeHttpServer descriptions;
    descriptions.serve(
        "/d.xml",
        HttpAnswer::xml("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                        "<device><friendlyName>Hall TV</friendlyName><UDN>uuid:hall</UDN>"
                        "<serviceList><service><serviceType>" +
                        kAvt.toUtf8() +
                        "</serviceType><controlURL>/avt</controlURL></service></serviceList>"
                        "</device></root>"));
    testing_support::FakeSsdpResponder ssdp({testing_support::FakeSsdpResponder::reply(
        "LOCATION: " + descriptions.url("/d.xml").toEncoded())});
    // Both searches are pointed at the fakes' own addresses and ports instead of the multicast
    // groups, and their gaps and listening times are cut so that the test takes a fraction of a
    // second.
    UpnpSearchOptions upnp;
    upnp.endpoint = ssdp.address();
    upnp.port = ssdp.port();
    upnp.gap = milliseconds(20);
    upnp.listen = milliseconds(300);
    ChromecastSearchOptions cast;
    cast.endpoint = mdns.address();
    cast.port = mdns.port();
    cast.gap = milliseconds(20);
    cast.listen = milliseconds(300);

    const QList<CastTarget> targets = runTask(CastTarget::discover(CastSearches::lan(upnp, cast)));
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets[0].chromecast(),
              (ChromecastDevice{QStringLiteral("Den"), QStringLiteral("127.0.0.2"), 8009}));
    ASSERT_TRUE(targets[1].dlna());
    EXPECT_EQ(targets[1].name(), QStringLiteral("Hall TV"));
    EXPECT_EQ(targets[1].host(), QStringLiteral("127.0.0.1"));
    // The request itself is checked as well, since this fake would not show otherwise which device
    // type the search asked for.
    ASSERT_FALSE(ssdp.received().isEmpty());
    EXPECT_TRUE(ssdp.received()[0].contains("ST: " + UpnpNames::mediaRenderer.toLatin1()));
}

// ---------------------------------------------------------------------------------------------
// Renderers

using RendererCast = CastFixture;

TEST_F(RendererCast, StartsALocalFileThroughTheServerAndStopsBoth) {
    RecordingRenderer renderer;
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), quick());
    runTask(session->start(clip_, microseconds(0), QStringLiteral("Song & <Co>"), std::nullopt));
    EXPECT_EQ(renderer.names(),
              (QStringList{UpnpNames::action::setAvTransportUri, UpnpNames::action::play}));
    // Fatal on failure, because the next lines dereference the optional port, which needs a
    // running server.
    ASSERT_TRUE(session->server().serving());
    // The path is the session's token followed by a fixed name with the clip's extension: song.ogg
    // is offered as media.ogg, so the real file name does not appear in the URL.
    const QString url = QStringLiteral("http://127.0.0.1:%1/%2/media.ogg")
                            .arg(*session->server().port())
                            .arg(session->server().token());
    const QByteArray set = renderer.actions()[0].body;
    EXPECT_TRUE(set.contains("<CurrentURI>" + url.toUtf8() + "</CurrentURI>")) << set.toStdString();
    EXPECT_TRUE(set.contains("audio/ogg"));
    // The title is escaped twice, once inside the metadata XML and once more when that XML becomes
    // the text of a SOAP argument. So '&' turns into &amp; and then &amp;amp;, and '<' into &lt;
    // and then &amp;lt;.
    EXPECT_TRUE(set.contains("Song &amp;amp; &amp;lt;Co&amp;gt;")) << set.toStdString();

    // Twice the 150 ms seek delay, so a seek wrongly scheduled for position 0 would have been
    // recorded by now.
    pause(milliseconds(300));
    EXPECT_EQ(renderer.action(UpnpNames::action::seek), std::nullopt);
    runTask(session->stop());
    EXPECT_EQ(renderer.names().last(), UpnpNames::action::stop);
    EXPECT_FALSE(session->server().serving());
    EXPECT_TRUE(session->stopped());
}

// A start position and whether a Seek action must follow it.
struct SeekCase {
    const char* name;
    microseconds position;
    bool seeks;
};

class RendererSeek : public CastFixture, public testing::WithParamInterface<SeekCase> {};

// The limit is strict: a start at five seconds or less plays from the beginning, and only a later
// one sends a Seek.
TEST_P(RendererSeek, SeeksOnlyBeyondFiveSecondsAfterTheDelay) {
    RecordingRenderer renderer;
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), quick());
    runTask(session->start(clip_, GetParam().position, QStringLiteral("t"), std::nullopt));
    // When a seek is due, start() finishes only after sending it, so no wait is needed. When none
    // is due, 300 ms outlasts the 150 ms delay and would reveal a late one.
    pause(milliseconds(GetParam().seeks ? 0 : 300));
    const auto seek = renderer.action(UpnpNames::action::seek);
    // Fatal, so that a missing or surplus seek is reported once, before its time and target are
    // looked at.
    ASSERT_EQ(seek.has_value(), GetParam().seeks);
    if (seek) {
        EXPECT_GE(seek->at - renderer.action(UpnpNames::action::play)->at, 140);
        // The position is cut to whole milliseconds before formatting: 5000001 microseconds become
        // 5000 ms, although the extra microsecond still decided that a seek was sent.
        EXPECT_TRUE(seek->body.contains(
            "<Target>" +
            Upnp::formatDuration(std::chrono::duration_cast<milliseconds>(GetParam().position))
                .toUtf8() +
            "</Target>"));
    }
}

// The second and third cases sit on both sides of the limit: 5000000 microseconds do not seek,
// 5000001 do.
INSTANTIATE_TEST_SUITE_P(
    Cases, RendererSeek,
    testing::Values(SeekCase{"zero", microseconds(0), false},
                    SeekCase{"exactly_five_seconds", microseconds(5000000), false},
                    SeekCase{"one_microsecond_more", microseconds(5000001), true},
                    SeekCase{"five_point_one_seconds", microseconds(5100000), true},
                    SeekCase{"ninety_seconds", microseconds(90250000), true}),
    CaseName{});

// Uses the default options on purpose, to pin the real delay of two seconds. The upper bound
// leaves 800 ms for a slow machine.
TEST_F(RendererCast, SeeksTwoSecondsAfterPlayByDefault) {
    RecordingRenderer renderer;
    auto session = sessionFor(CastTarget::forDlna(renderer.device()));
    runTask(session->start(clip_, microseconds(5100000), QStringLiteral("t"), std::nullopt));
    const auto seek = renderer.action(UpnpNames::action::seek);
    ASSERT_TRUE(seek);
    const qint64 gap = seek->at - renderer.action(UpnpNames::action::play)->at;
    EXPECT_GE(gap, 2000);
    EXPECT_LT(gap, 2800);
}

TEST_F(RendererCast, AFailingSeekIsIgnoredAndStopCancelsAPendingOne) {
    RecordingRenderer refusing;
    refusing.fail(UpnpNames::action::seek, 500);
    auto session = sessionFor(CastTarget::forDlna(refusing.device()), quick());
    // Playback is already running when the seek is refused, so the refusal must not fail the whole
    // start.
    EXPECT_NO_THROW(
        runTask(session->start(clip_, microseconds(60000000), QStringLiteral("t"), std::nullopt)));
    EXPECT_TRUE(refusing.action(UpnpNames::action::seek));

    RecordingRenderer renderer;
    auto stopped = sessionFor(CastTarget::forDlna(renderer.device())); // a 2-s delay
    // The task begins to run as soon as it is called and is kept here unawaited, so that stop()
    // can be called while start() is still in its seek delay.
    auto starting =
        stopped->start(clip_, microseconds(60000000), QStringLiteral("t"), std::nullopt);
    // Once Play is recorded, what remains of the start is the two-second delay and then the seek,
    // which is the stretch the stop has to interrupt.
    ASSERT_TRUE(waitUntil([&] { return renderer.action(UpnpNames::action::play).has_value(); }));
    QElapsedTimer clock;
    clock.start();
    runTask(stopped->stop());
    runTask(std::move(starting));
    // Both tasks together must end well before the two-second delay could have run out, which
    // shows that the wait was cut short and not sat through.
    EXPECT_LT(clock.elapsed(), 1000);
    // Gives a stray request time to arrive before the complete list of actions is compared.
    pause(milliseconds(200));
    EXPECT_EQ(renderer.names(), (QStringList{UpnpNames::action::setAvTransportUri,
                                             UpnpNames::action::play, UpnpNames::action::stop}));
}

// One scripted series of position answers and the number of Seek actions it must lead to.
struct SeekCheckCase {
    const char* name;
    QStringList relTimes;   // the renderer's answers to GetPositionInfo, in turn
    int positionStatus;     // its status for GetPositionInfo once they are used up
    qsizetype seeks;
};

class RendererSeekCheck : public CastFixture, public testing::WithParamInterface<SeekCheckCase> {};

// After a seek the session asks where the renderer stands, and seeks again if that is too far
// short of the target. The start succeeds in every case, even when the target is never reached.
TEST_P(RendererSeekCheck, SeeksAgainWhileTheRendererStandsShortOfTheTarget) {
    RecordingRenderer renderer;
    renderer.reportPositions(GetParam().relTimes);
    // This status only takes effect once the queued positions are used up, so with an empty queue
    // it applies from the first question on.
    renderer.fail(UpnpNames::action::getPositionInfo, GetParam().positionStatus);
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), quick());
    EXPECT_NO_THROW(
        runTask(session->start(clip_, microseconds(90000000), QStringLiteral("t"), std::nullopt)));

    QList<qint64> seeks;
    for (const RecordingRenderer::Action& action : renderer.actions()) {
        if (action.name == UpnpNames::action::seek) {
            // The repeats must aim at the original target: 90000000 microseconds are 0:01:30 each
            // time, whatever position was reported in between.
            EXPECT_TRUE(action.body.contains("<Target>0:01:30</Target>"));
            seeks.append(action.at);
        }
    }
    EXPECT_EQ(seeks.size(), GetParam().seeks) << renderer.names().join(u' ').toStdString();
    // Starts at 1 because each gap is measured from the seek before it; a single seek has no gap
    // to check.
    for (qsizetype i = 1; i < seeks.size(); ++i) {
        EXPECT_GE(seeks[i] - seeks[i - 1], 95);
    }
    // Every seek is followed by a look at the position, and nothing comes after the last.
    EXPECT_EQ(renderer.names().count(UpnpNames::action::getPositionInfo), GetParam().seeks);
    EXPECT_EQ(renderer.names().last(), UpnpNames::action::getPositionInfo);
}

// The target is 0:01:30, so 0:01:28 is just within the two seconds of tolerance and ends the
// checks. In the third-seek case, 0 s and 1.5 s are too short and 91 s is enough, which makes
// three seeks. An answer without a usable time ends the checks after one seek, while a refused
// question leads to further seeks up to CastSession::seekAttempts.
INSTANTIATE_TEST_SUITE_P(
    Cases, RendererSeekCheck,
    testing::Values(
        SeekCheckCase{"reached_at_once", {QStringLiteral("0:01:30.200")}, 200, 1},
        SeekCheckCase{"within_two_seconds_short", {QStringLiteral("0:01:28")}, 200, 1},
        SeekCheckCase{"no_time_given", {QStringLiteral("NOT_IMPLEMENTED")}, 200, 1},
        SeekCheckCase{"reached_on_the_third_seek",
                      {QStringLiteral("0:00:00"), QStringLiteral("0:00:01.5"),
                       QStringLiteral("0:01:31")},
                      200,
                      3},
        SeekCheckCase{"never_reached",
                      {QStringLiteral("0:00:00"), QStringLiteral("0:00:01"),
                       QStringLiteral("0:00:02"), QStringLiteral("0:00:03"),
                       QStringLiteral("0:00:04")},
                      200,
                      CastSession::seekAttempts},
        SeekCheckCase{"position_refused", {}, 500, CastSession::seekAttempts}),
    CaseName{});

TEST_F(RendererCast, StopEndsTheWaitBeforeASeekIsSentAgain) {
    RecordingRenderer renderer;
    // The first answer, 0 s against a target of 60 s, forces a retry. The second is there for a
    // retry that should not happen, so that it too would be told it fell short.
    renderer.reportPositions({QStringLiteral("0:00:00"), QStringLiteral("0:00:00")});
    CastSessionOptions options = quick();
    // Far longer than the one second allowed below, so the test can only pass if stop() ends this
    // wait early.
    options.seekRetryDelay = milliseconds(5000);
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), options);
    auto starting =
        session->start(clip_, microseconds(60000000), QStringLiteral("t"), std::nullopt);
    // The position question is the last action before the retry wait, so from here on the stop
    // meets a start that has nothing else left to send.
    ASSERT_TRUE(waitUntil(
        [&] { return renderer.action(UpnpNames::action::getPositionInfo).has_value(); }));
    QElapsedTimer clock;
    clock.start();
    runTask(session->stop());
    runTask(std::move(starting));
    EXPECT_LT(clock.elapsed(), 1000);
    pause(milliseconds(200));
    EXPECT_EQ(renderer.names(),
              (QStringList{UpnpNames::action::setAvTransportUri, UpnpNames::action::play,
                           UpnpNames::action::seek, UpnpNames::action::getPositionInfo,
                           UpnpNames::action::stop}));
}

TEST_F(RendererCast, AStreamIsCastByItsUrlWithoutTheServer) {
    RecordingRenderer renderer;
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), quick());
    // Nothing is fetched from this address; the test only looks at what the renderer is told. The
    // query has to survive unchanged, and the type has to be recognised from .m3u8 despite the
    // query behind it.
    const QUrl stream(QStringLiteral("http://127.0.0.1:9/live/index.m3u8?channel=2"));
    runTask(session->start(std::nullopt, microseconds(0), QStringLiteral("Live"), stream));
    EXPECT_FALSE(session->server().serving());
    EXPECT_EQ(session->server().token(), QString());
    const QByteArray set = renderer.action(UpnpNames::action::setAvTransportUri)->body;
    EXPECT_TRUE(
        set.contains("<CurrentURI>http://127.0.0.1:9/live/index.m3u8?channel=2</CurrentURI>"))
        << set.toStdString();
    EXPECT_TRUE(set.contains("application/vnd.apple.mpegurl"));
    runTask(session->stop());
}

// A renderer cannot open a file: address on this machine, so such a URL is treated like a local
// path: the media server offers the file and the renderer gets an http address.
TEST_F(RendererCast, AFileUrlIsServedAsTheFile) {
    RecordingRenderer renderer;
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), quick());
    runTask(session->start(std::nullopt, microseconds(0), QStringLiteral("t"),
                           QUrl::fromLocalFile(clip_)));
    ASSERT_TRUE(session->server().serving());
    EXPECT_EQ(session->server().file(), clip_);
    const QByteArray set = renderer.action(UpnpNames::action::setAvTransportUri)->body;
    EXPECT_TRUE(set.contains("<CurrentURI>http://127.0.0.1:")) << set.toStdString();
    EXPECT_FALSE(set.contains("file:"));
    runTask(session->stop());
}

TEST_F(RendererCast, WithoutALocalNetworkTheRendererIsNeverTouched) {
    // An empty listing takes the place of the fixture's loopback address while this object lives,
    // so there is no address under which the server could be offered.
    FakeNetworkAddresses none(QList<NetworkAddresses::Interface>{});
    RecordingRenderer renderer;
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), quick());
    EXPECT_EQ(failureOf<SocketException>(
                  session->start(clip_, microseconds(0), QStringLiteral("t"), std::nullopt)),
              QStringLiteral("SocketException: no local network"));
    // The start failed before anything was sent to the renderer, so stop() must not send a Stop
    // either: that would end playback this session did not begin.
    runTask(session->stop());
    // Whatever the TV was playing plays on.
    EXPECT_TRUE(renderer.actions().isEmpty());
}

TEST_F(RendererCast, ARefusingRendererFailsTheStartAndIsStillStopped) {
    RecordingRenderer renderer;
    renderer.fail(UpnpNames::action::setAvTransportUri, 500);
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), quick());
    EXPECT_EQ(failureOf<UpnpException>(
                  session->start(clip_, microseconds(0), QStringLiteral("t"), std::nullopt)),
              QStringLiteral("UpnpException: HTTP 500"));
    // Here SetAVTransportURI did reach the renderer, though it was refused, so the state of the
    // renderer is unknown and stop() sends Stop. Compare the test without a local network, where
    // nothing was sent.
    runTask(session->stop());
    EXPECT_EQ(renderer.names(),
              (QStringList{UpnpNames::action::setAvTransportUri, UpnpNames::action::stop}));
    EXPECT_FALSE(session->server().serving());
}

TEST_F(RendererCast, PlayAndPauseReachTheRendererAndTheirFailuresPropagate) {
    RecordingRenderer renderer;
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), quick());
    runTask(session->start(clip_, microseconds(0), QStringLiteral("t"), std::nullopt));
    runTask(session->pause());
    runTask(session->play());
    // Skips the SetAVTransportURI and Play that the start itself sent.
    EXPECT_EQ(renderer.names().mid(2),
              (QStringList{UpnpNames::action::pause, UpnpNames::action::play}));
    renderer.fail(UpnpNames::action::pause, 500);
    // Unlike a failed seek, a refused pause is passed on, so the caller can learn that the
    // renderer did not follow.
    EXPECT_EQ(failureOf<UpnpException>(session->pause()),
              QStringLiteral("UpnpException: HTTP 500"));
    runTask(session->stop());
}

TEST_F(RendererCast, StopOutlivesADeadRendererAndItsCaller) {
    RecordingRenderer renderer;
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), quick());
    runTask(session->start(clip_, microseconds(0), QStringLiteral("t"), std::nullopt));
    // Read now, because the server has to be closed at the end, when the test still needs the port
    // for its probe.
    const quint16 port = *session->server().port();
    renderer.die();
    // The caller lets go as soon as it has asked for the stop.
    auto stopping = session->stop();
    // A weak pointer watches the session without keeping it alive, so expired() tells whether
    // someone else still owns it.
    std::weak_ptr<CastSession> watch = session;
    session.reset();
    // The test has given up its own pointer, so the pending stop must be what holds the session.
    EXPECT_FALSE(watch.expired());
    runTask(std::move(stopping));
    // With the task finished, the last owner is gone; a session still alive here would be leaked.
    EXPECT_TRUE(watch.expired());
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    // A refused connection shows that the media server's port was closed although the renderer
    // never answered the stop.
    EXPECT_FALSE(probe.waitForConnected(1000));
}

// With neither a file nor a stream, start() throws std::invalid_argument before any action goes
// out.
TEST_F(RendererCast, NothingToCastIsRefused) {
    RecordingRenderer renderer;
    auto session = sessionFor(CastTarget::forDlna(renderer.device()), quick());
    EXPECT_THROW(runTask(session->start(std::nullopt, microseconds(0), QString(), std::nullopt)),
                 std::invalid_argument);
    EXPECT_TRUE(renderer.actions().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Chromecasts

class ChromecastCast : public CastFixture {
protected:
    // Bounds each stage of a Chromecast session, so a receiver that does not answer fails a test
    // within seconds.
    static CastSessionOptions fast() {
        CastSessionOptions options;
        options.chromecastLimits.connect = milliseconds(3000);
        options.chromecastLimits.launch = milliseconds(3000);
        options.chromecastLimits.load = milliseconds(3000);
        options.chromecastLimits.stopFlush = milliseconds(500);
        return options;
    }

    // Null unless exactly one LOAD has arrived, so the callers' null check also catches a repeated
    // LOAD. The result points into loads_ and is valid until the next call replaces that list.
    const Json* loadMedia() const {
        const QList<CastMessage> loads = receiver_.receivedOfType("LOAD");
        if (loads.size() != 1) {
            return nullptr;
        }
        loads_ = loads;
        return &loads_[0].payload;
    }

    FakeCastReceiver receiver_;
    // Keeps the messages alive behind the pointer that loadMedia() returns; mutable because that
    // method is const.
    mutable QList<CastMessage> loads_;
};

TEST_F(ChromecastCast, LoadsTheServersUrlWhichTheReceiverFetchesInRanges) {
    receiver_.fetchMedia = true;
    ASSERT_TRUE(receiver_.listen().isEmpty());
    auto session = sessionFor(CastTarget::forChromecast(receiver_.device()), fast());
    runTask(session->start(clip_, microseconds(90250000), QStringLiteral("Song"), std::nullopt));
    ASSERT_NE(session->session(), nullptr);
    // Exactly one fetch, answered with 206 Partial Content, so the media server honoured the
    // receiver's range request and did not send the file as a plain 200.
    EXPECT_EQ(receiver_.fetchStatuses(), QList<int>{206});
    const Json* load = loadMedia();
    ASSERT_NE(load, nullptr);
    const QString url = QStringLiteral("http://127.0.0.1:%1/%2/media.ogg")
                            .arg(*session->server().port())
                            .arg(session->server().token());
    EXPECT_EQ((*load)["media"]["contentId"], url.toStdString());
    EXPECT_EQ((*load)["media"]["contentType"], "audio/ogg");
    EXPECT_EQ((*load)["media"]["metadata"]["title"], "Song");
    // The position travels inside LOAD as seconds, 90250000 microseconds being 90.25, so no
    // separate seek is needed as with a renderer.
    EXPECT_DOUBLE_EQ((*load)["currentTime"].get<double>(), 90.25);

    runTask(session->pause());
    runTask(session->play());
    // play() can finish before the receiver has read the message, hence the wait. Messages arrive
    // in order on one connection, so once PLAY is there, the earlier PAUSE must be there too.
    ASSERT_TRUE(waitUntil([&] { return receiver_.receivedOfType("PLAY").size() == 1; }));
    EXPECT_EQ(receiver_.receivedOfType("PAUSE").size(), 1);
    runTask(session->stop());
    EXPECT_TRUE(waitUntil([&] { return receiver_.receivedOfType("STOP").size() == 1; }));
    EXPECT_FALSE(session->server().serving());
}

TEST_F(ChromecastCast, AStreamIsLoadedByItsUrlWithoutTheServer) {
    ASSERT_TRUE(receiver_.listen().isEmpty());
    auto session = sessionFor(CastTarget::forChromecast(receiver_.device()), fast());
    const QUrl stream(QStringLiteral("http://127.0.0.1:9/radio.mp3"));
    runTask(session->start(std::nullopt, microseconds(0), QStringLiteral("Radio"), stream));
    EXPECT_FALSE(session->server().serving());
    const Json* load = loadMedia();
    ASSERT_NE(load, nullptr);
    EXPECT_EQ((*load)["media"]["contentId"], "http://127.0.0.1:9/radio.mp3");
    EXPECT_EQ((*load)["media"]["contentType"], "audio/mpeg");
    runTask(session->stop());
}

TEST_F(ChromecastCast, WithoutASessionThereIsNothingToPlayPauseOrStop) {
    ASSERT_TRUE(receiver_.listen().isEmpty());
    // This session is never started, while the one below fails to start; both must report the same
    // "not casting".
    auto idle = sessionFor(CastTarget::forChromecast(receiver_.device()), fast());
    EXPECT_EQ(failureOf<ChromecastException>(idle->play()),
              QStringLiteral("ChromecastException: not casting"));

    FakeNetworkAddresses none(QList<NetworkAddresses::Interface>{});
    auto session = sessionFor(CastTarget::forChromecast(receiver_.device()), fast());
    EXPECT_EQ(failureOf<SocketException>(
                  session->start(clip_, microseconds(0), QStringLiteral("t"), std::nullopt)),
              QStringLiteral("SocketException: no local network"));
    // The missing network is noticed before a Chromecast session is created, which is why the
    // pause below fails and the stop has nothing to do.
    EXPECT_EQ(session->session(), nullptr);
    EXPECT_EQ(failureOf<ChromecastException>(session->pause()),
              QStringLiteral("ChromecastException: not casting"));
    runTask(session->stop());
    // Counts for both sessions: neither of them opened a connection to the receiver.
    EXPECT_EQ(receiver_.connections(), 0);
}

TEST_F(ChromecastCast, AFailedLoadFailsTheStart) {
    // The fixture's own receiver_ does not listen in this test; this one takes its place and
    // refuses the LOAD.
    FakeCastReceiver refusing(FakeCastReceiver::Behaviour::loadFailed);
    ASSERT_TRUE(refusing.listen().isEmpty());
    auto session = sessionFor(CastTarget::forChromecast(refusing.device()), fast());
    EXPECT_EQ(failureOf<ChromecastException>(
                  session->start(clip_, microseconds(0), QStringLiteral("t"), std::nullopt)),
              QStringLiteral("ChromecastException: LOAD_FAILED"));
    runTask(session->stop());
    EXPECT_FALSE(session->server().serving());
}

TEST_F(ChromecastCast, StopOutlivesADeadReceiver) {
    auto receiver = std::make_unique<FakeCastReceiver>();
    ASSERT_TRUE(receiver->listen().isEmpty());
    auto session = sessionFor(CastTarget::forChromecast(receiver->device()), fast());
    runTask(session->start(clip_, microseconds(0), QStringLiteral("t"), std::nullopt));
    receiver.reset();
    // Lets the closed connection be noticed first, so that stop() meets a session known to be
    // dead.
    pause(milliseconds(50));
    runTask(session->stop(), milliseconds(3000));
    EXPECT_FALSE(session->server().serving());
    // The message differs from "not casting": the session object is still there after the stop,
    // and it reports why it ended.
    EXPECT_EQ(failureOf<ChromecastException>(session->play()),
              QStringLiteral("ChromecastException: connection closed"));
}

TEST_F(ChromecastCast, StopDuringStartEndsItQuietly) {
    FakeCastReceiver silent(FakeCastReceiver::Behaviour::silent);
    ASSERT_TRUE(silent.listen().isEmpty());
    auto session = sessionFor(CastTarget::forChromecast(silent.device()), fast());
    auto starting = session->start(clip_, microseconds(0), QStringLiteral("t"), std::nullopt);
    // Something has been received and will not be answered, so the start is now stuck waiting for
    // a reply.
    ASSERT_TRUE(waitUntil([&] { return !silent.received().isEmpty(); }));
    runTask(session->stop());
    // The start must return without an exception, and within one second, which is less than the
    // three-second limits it would otherwise run into.
    EXPECT_NO_THROW(runTask(std::move(starting), milliseconds(1000)));
    EXPECT_FALSE(session->server().serving());
}

} // namespace
