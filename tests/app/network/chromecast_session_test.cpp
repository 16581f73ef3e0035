// The Chromecast session against our own Cast receiver on 127.0.0.1: what it sends and in which
// order, how it ends against each kind of bad receiver, the heartbeat, media commands, stop, and
// that accepting any receiver certificate stays on the session's own socket.

#include "app/network/cast_names.h"
#include "app/network/chromecast_exception.h"
#include "app/network/chromecast_session.h"
#include "cast_printers.h"
#include "support/case_name.h"
#include "support/fake_cast_receiver.h"
#include "support/gate.h"
#include "support/run_task.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>

using testing_support::FakeCastReceiver;
using testing_support::Gate;
using testing_support::runTask;
using testing_support::waitUntil;
using Behaviour = FakeCastReceiver::Behaviour;
using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;

namespace {

namespace names = CastNames;

const QUrl kUrl(QStringLiteral("http://192.168.1.5:41234/0123456789abcdef/media.mp4"));
const QString kMime = QStringLiteral("video/mp4");
const QString kTitle = QStringLiteral("Holiday film");
// Chosen so that it is no whole number of seconds: 90250 ms must reach the receiver as a
// currentTime of 90.25, and rounding to seconds would show.
const milliseconds kPosition(90250);

// The length is passed on because a string_view need not end in a zero byte.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Limits under which a failure that is not a time-out shows at once.
ChromecastSessionLimits longLimits() {
    ChromecastSessionLimits limits;
    limits.connect = milliseconds(8000);
    limits.launch = milliseconds(8000);
    limits.load = milliseconds(8000);
    limits.stopFlush = milliseconds(1000);
    return limits;
}

// Limits for the rows that run a wait out: each wait has its own length, so the message names it.
ChromecastSessionLimits shortLimits() {
    ChromecastSessionLimits limits;
    limits.connect = milliseconds(300);
    limits.launch = milliseconds(400);
    limits.load = milliseconds(500);
    limits.stopFlush = milliseconds(300);
    return limits;
}

// The failure message of a start, or none when it succeeded.
std::optional<QString> startOn(ChromecastSession& session) {
    // Only the session's own exception type becomes a return value. Any other exception passes
    // through to gtest and fails the test, so a start cannot fail with a foreign type unnoticed.
    try {
        runTask(session.start(kUrl, kMime, kPosition, kTitle), std::chrono::seconds(20));
        return std::nullopt;
    } catch (const ChromecastException& error) {
        return error.message();
    }
}

// Takes the task by value and moves it on, since a coroutine task can be moved but not copied.
std::optional<QString> failureOf(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
        return std::nullopt;
    } catch (const ChromecastException& error) {
        return error.message();
    }
}

// Starts the session; failure and done are set when the start ends.
QCoro::Task<void> startInBackground(ChromecastSession& session, std::optional<QString>& failure,
                                    bool& done) {
    // The coroutine runs at once up to its first real wait, and it keeps references to its
    // arguments. The caller's failure and done must therefore live until it has ended, and the
    // caller has to hold the returned task.
    try {
        co_await session.start(kUrl, kMime, kPosition, kTitle);
    } catch (const ChromecastException& error) {
        failure = error.message();
    }
    // Set last, so a test that has seen done can read failure.
    done = true;
}

// The received messages other than heartbeats.
QList<CastMessage> withoutHeartbeat(const QList<CastMessage>& messages) {
    // Heartbeats are sent on a timer, so their number depends on how fast the test runs. Without
    // them, messages can be counted and indexed.
    QList<CastMessage> kept;
    for (const CastMessage& message : messages) {
        if (message.ns != qs(names::heartbeatNs)) {
            kept.append(message);
        }
    }
    return kept;
}

// Starts the fake receiver listening as soon as it is built. A constructor cannot use the ASSERT
// macros, which return from the function, so a failed listen is recorded and the test goes on.
class Receiver {
public:
    explicit Receiver(Behaviour behaviour) : fake(behaviour) {
        const QString failure = fake.listen();
        if (!failure.isEmpty()) {
            ADD_FAILURE() << failure.toStdString();
        }
    }
    FakeCastReceiver fake;
};

// How a start may end. A message is compared in full and a time-out by the length of its wait. For
// otherFailure the text is not fixed here, so the test only checks that there is one and that it
// is not a time-out.
enum class Ends { success, message, timeOut, otherFailure };

struct SessionCase {
    const char* name;
    Behaviour behaviour;
    Ends ends;
    const char* message;  // for Ends::message
    milliseconds limit{}; // for Ends::timeOut: the wait that runs out
    // Refers to the STOP that a failing start sends by itself, before the test calls stop. It is
    // true where the launch gave a session id and the connection is still open, and so false after
    // closeAfterLaunch.
    bool stopSent;        // a STOP with the session id reaches the receiver
};

void PrintTo(const SessionCase& row, std::ostream* out) {
    *out << row.name;
}

// The time-out rows take their limit from shortLimits, as the session does, so the two cannot
// drift apart. Silent waits out the launch and expects the message with 400; LoadNever gets past
// the launch and expects 500. StrayMediaStatus shows that a media status which is no answer to the
// LOAD must not finish it.
const SessionCase kSessions[] = {
    {"Normal", Behaviour::normal, Ends::success, nullptr, {}, false},
    {"Silent", Behaviour::silent, Ends::timeOut, nullptr, shortLimits().launch, false},
    {"NoTls", Behaviour::noTls, Ends::otherFailure, nullptr, {}, false},
    {"SlowHandshake", Behaviour::slow, Ends::timeOut, nullptr, shortLimits().connect, false},
    {"OversizeFrame", Behaviour::oversize, Ends::message, "connection closed", {}, false},
    {"MalformedFramesAreSkipped", Behaviour::malformed, Ends::success, nullptr, {}, false},
    {"WrongRequestId", Behaviour::wrongRequestId, Ends::timeOut, nullptr, shortLimits().load, true},
    {"StrayMediaStatusDoesNotEndTheLoad",
     Behaviour::strayMediaStatus,
     Ends::message,
     "LOAD_FAILED",
     {},
     true},
    {"OtherAppOnly", Behaviour::otherAppOnly, Ends::timeOut, nullptr, shortLimits().launch, false},
    {"NoTransportId", Behaviour::noTransportId, Ends::message, "receiver did not start", {}, true},
    {"PingInTheLaunch", Behaviour::pingInLaunch, Ends::success, nullptr, {}, false},
    {"LoadFailed", Behaviour::loadFailed, Ends::message, "LOAD_FAILED", {}, true},
    {"LoadLate", Behaviour::loadLate, Ends::success, nullptr, {}, false},
    {"LoadNever", Behaviour::loadNever, Ends::timeOut, nullptr, shortLimits().load, true},
    {"CloseAfterLaunch",
     Behaviour::closeAfterLaunch,
     Ends::message,
     "connection closed",
     {},
     false},
    {"CloseAfterLoad", Behaviour::closeAfterLoad, Ends::success, nullptr, {}, false},
};

class ChromecastSessionEnds : public ::testing::TestWithParam<SessionCase> {};

TEST_P(ChromecastSessionEnds, AsTheReceiverMakesIt) {
    const SessionCase& row = GetParam();
    Receiver receiver(row.behaviour);
    // Only the rows that expect a time-out get the short limits; elsewhere a slow machine could
    // turn the expected ending into a time-out.
    ChromecastSession session(receiver.fake.device(),
                              row.ends == Ends::timeOut ? shortLimits() : longLimits());
    const std::optional<QString> failure = startOn(session);

    switch (row.ends) {
    case Ends::success:
        EXPECT_EQ(failure, std::nullopt);
        EXPECT_EQ(session.mediaSessionId(), FakeCastReceiver::mediaSessionId);
        break;
    case Ends::message:
        EXPECT_EQ(failure, QString::fromUtf8(row.message));
        break;
    case Ends::timeOut:
        // The message carries the milliseconds of the wait that ran out. As connect, launch and
        // load differ in length, this also proves which step failed.
        EXPECT_EQ(failure, names::message::timedOut.arg(row.limit.count()));
        break;
    case Ends::otherFailure:
        ASSERT_TRUE(failure);
        EXPECT_FALSE(failure->isEmpty());
        EXPECT_FALSE(failure->startsWith(QStringLiteral("timed out")));
        break;
    }
    // Read before the stop at the end of the test, which may send a STOP of its own; that is why
    // the successful rows expect none. There is no wait here, so a failed start must have
    // delivered its STOP before it reports the failure.
    const auto stops = receiver.fake.receivedOfType(std::string(names::type::stop));
    if (row.stopSent) {
        ASSERT_EQ(stops.size(), 1);
        EXPECT_EQ(stops[0].payload[std::string(names::key::sessionId)],
                  FakeCastReceiver::sessionId);
        EXPECT_EQ(stops[0].ns, qs(names::receiverNs));
    } else {
        EXPECT_TRUE(stops.isEmpty());
    }
    // Without a counted connection there is no client whose leaving could be awaited.
    if (failure && receiver.fake.connections() > 0) {
        // A failed start has closed its connection.
        EXPECT_TRUE(waitUntil([&] { return receiver.fake.clientGone(); }));
    }
    // Runs after failed starts as well, so stop must end normally on a session that is already
    // closed.
    runTask(session.stop());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChromecastSessionEnds, ::testing::ValuesIn(kSessions),
                         testing_support::CaseName{});

TEST(ChromecastSession, SendsConnectLaunchConnectAndLoadInOrder) {
    Receiver receiver(Behaviour::normal);
    ChromecastSession session(receiver.fake.device(), longLimits());
    ASSERT_EQ(startOn(session), std::nullopt);

    // The requestId rises over the requests that carry one: LAUNCH has 1 and LOAD has 2, while the
    // CONNECT messages have none.
    const QList<CastMessage> sent = withoutHeartbeat(receiver.fake.received());
    ASSERT_EQ(sent.size(), 4);
    const QString sender = qs(names::senderId);
    EXPECT_EQ(sent[0], (CastMessage{sender, qs(names::receiverId), qs(names::connectionNs),
                                    Json{{"type", "CONNECT"}}}));
    EXPECT_EQ(sent[1],
              (CastMessage{sender, qs(names::receiverId), qs(names::receiverNs),
                           Json{{"type", "LAUNCH"}, {"appId", "CC1AD845"}, {"requestId", 1}}}));
    // The second CONNECT goes to the transport id that the launch returned. It opens the channel
    // to the started app, so it has to come before the LOAD, which uses the same destination.
    EXPECT_EQ(sent[2], (CastMessage{sender, QString::fromLatin1(FakeCastReceiver::transportId),
                                    qs(names::connectionNs), Json{{"type", "CONNECT"}}}));
    const CastMessage expectedLoad{
        sender, QString::fromLatin1(FakeCastReceiver::transportId), qs(names::mediaNs),
        Json{{"type", "LOAD"},
             {"requestId", 2},
             {"autoplay", true},
             {"currentTime", 90.25},
             {"media", Json{{"contentId", kUrl.toString().toStdString()},
                            {"contentType", "video/mp4"},
                            {"streamType", "BUFFERED"},
                            {"metadata", Json{{"metadataType", 0}, {"title", "Holiday film"}}}}}}};
    // This comparison treats 2 and 2.0 as equal, so the comparison of the dumped text further down
    // is what catches a number of the wrong kind.
    EXPECT_EQ(sent[3], expectedLoad);
    // The same keys in the same order, and the position as a number with a fraction.
    EXPECT_EQ(sent[3].payload.dump(), expectedLoad.payload.dump());
    EXPECT_TRUE(sent[3].payload["currentTime"].is_number_float());
    EXPECT_EQ(session.transportId(), QString::fromLatin1(FakeCastReceiver::transportId));
    EXPECT_EQ(session.sessionId(), QString::fromLatin1(FakeCastReceiver::sessionId));
    runTask(session.stop());
}

// Lets an independent protobuf decoder read the frame, so an encoding mistake shared by the
// session and the fake receiver would still be noticed.
TEST(ChromecastSession, ItsLoadFrameDecodesWithProtoc) {
    const QString protoc = QStandardPaths::findExecutable(QStringLiteral("protoc"));
    ASSERT_FALSE(protoc.isEmpty()) << "protoc (protobuf-compiler) is a test package";
    Receiver receiver(Behaviour::normal);
    ChromecastSession session(receiver.fake.device(), longLimits());
    ASSERT_EQ(startOn(session), std::nullopt);
    QByteArray load;
    for (const QByteArray& body : receiver.fake.bodies()) {
        // Matches the JSON text inside the binary body, so it relies on the payload being written
        // without spaces.
        if (body.contains("\"type\":\"LOAD\"")) {
            load = body;
        }
    }
    // Protobuf writes lengths in groups of seven bits: 127 fits in one byte, 128 takes two (0x80
    // 0x01).
    ASSERT_GT(load.size(), 127 + 40) << "the payload needs a two-byte length";

    QProcess decoder;
    decoder.start(protoc, {QStringLiteral("--decode_raw")});
    decoder.write(load);
    // Closing the input tells protoc that the message is complete; it would otherwise go on
    // reading and the wait below would run out.
    decoder.closeWriteChannel();
    ASSERT_TRUE(decoder.waitForFinished(20000));
    ASSERT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(decoder.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Raw decoding knows no schema and prints one line for each field, with its number. Six lines
    // therefore mean that fields 1 and 5 are on the wire although their value is 0.
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("1: 0"));
    EXPECT_EQ(lines[1], QStringLiteral("2: \"sender-0\""));
    EXPECT_EQ(lines[2], QStringLiteral("3: \"transport-1\""));
    EXPECT_EQ(lines[3], QStringLiteral("4: \"urn:x-cast:com.google.cast.media\""));
    EXPECT_EQ(lines[4], QStringLiteral("5: 0"));
    // protoc escapes the quotes of the JSON text, and the C++ literal escapes them once more. Only
    // the beginning is compared; the full payload is checked in the test of the sending order.
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("6: \"{\\\"type\\\":\\\"LOAD\\\",")))
        << lines[5].toStdString();
    runTask(session.stop());
}

// The ping comes from an id of its own, so a PONG addressed to the usual receiver id would fail
// here. The start must also go on to succeed after answering it.
TEST(ChromecastSession, AnswersAPingDuringTheLaunchToItsSource) {
    Receiver receiver(Behaviour::pingInLaunch);
    ChromecastSession session(receiver.fake.device(), longLimits());
    ASSERT_EQ(startOn(session), std::nullopt);
    const auto pongs = receiver.fake.receivedOfType(std::string(names::type::pong));
    ASSERT_EQ(pongs.size(), 1);
    EXPECT_EQ(pongs[0].destinationId, QString::fromLatin1(FakeCastReceiver::pingSource));
    EXPECT_EQ(pongs[0].ns, qs(names::heartbeatNs));
    runTask(session.stop());
}

TEST(ChromecastSession, PingsWhileConnectedAndStopsPingingAtStop) {
    Receiver receiver(Behaviour::normal);
    ChromecastSessionLimits limits = longLimits();
    // Short enough for several pings within the test.
    limits.heartbeat = milliseconds(40);
    ChromecastSession session(receiver.fake.device(), limits);
    ASSERT_EQ(startOn(session), std::nullopt);
    const auto pings = [&] {
        return receiver.fake.receivedOfType(std::string(names::type::ping)).size();
    };
    // Three pings show that the timer repeats and does not fire just once.
    ASSERT_TRUE(waitUntil([&] { return pings() >= 3; }));
    EXPECT_EQ(receiver.fake.receivedOfType(std::string(names::type::ping))[0].destinationId,
              qs(names::receiverId));

    runTask(session.stop());
    const auto stops = receiver.fake.receivedOfType(std::string(names::type::stop));
    ASSERT_EQ(stops.size(), 1);
    // LAUNCH took request id 1 and LOAD took 2, so the STOP has 3: the pings in between use up no
    // ids.
    EXPECT_EQ(stops[0].payload,
              (Json{{"type", "STOP"}, {"sessionId", "session-1"}, {"requestId", 3}}));
    // The count below is taken after the connection has closed, so a ping still on its way cannot
    // be mistaken for one sent after the stop.
    EXPECT_TRUE(waitUntil([&] { return receiver.fake.clientGone(); }));
    const auto afterStop = pings();
    // A condition that is never true makes this wait last its full 200 ms, in which five more
    // pings would fall due at 40 ms each.
    waitUntil([] { return false; }, milliseconds(200));
    EXPECT_EQ(pings(), afterStop);
}

TEST(ChromecastSession, PausesAndPlaysTheLoadedMedia) {
    Receiver receiver(Behaviour::normal);
    ChromecastSession session(receiver.fake.device(), longLimits());
    ASSERT_EQ(startOn(session), std::nullopt);
    QList<CastMessage> heard;
    // Connected after the start, so the launch and load messages are not collected and the first
    // one heard belongs to the PAUSE.
    QObject::connect(&session, &ChromecastSession::messages,
                     [&heard](const CastMessage& message) { heard.append(message); });

    EXPECT_EQ(failureOf(session.pause()), std::nullopt);
    EXPECT_EQ(failureOf(session.play()), std::nullopt);
    // A command may end before the receiver's status has come back, so both statuses are awaited
    // before they are indexed.
    ASSERT_TRUE(waitUntil([&] { return heard.size() >= 2; }));
    const auto pauses = receiver.fake.receivedOfType(std::string(names::type::pause));
    ASSERT_EQ(pauses.size(), 1);
    EXPECT_EQ(pauses[0].payload,
              (Json{{"type", "PAUSE"}, {"mediaSessionId", 1}, {"requestId", 3}}));
    // Media commands go to the started app's transport id, not to the receiver id that LAUNCH and
    // STOP use.
    EXPECT_EQ(pauses[0].destinationId, QString::fromLatin1(FakeCastReceiver::transportId));
    EXPECT_EQ(receiver.fake.receivedOfType(std::string(names::type::play)).size(), 1);
    EXPECT_EQ(heard[0].payload["status"][0]["playerState"], "PAUSED");
    EXPECT_EQ(heard[1].payload["status"][0]["playerState"], "PLAYING");
    runTask(session.stop());
}

TEST(ChromecastSession, MediaCommandsNeedAMediaSessionAndAnOpenChannel) {
    // Never started, so it has no media session; the commands must fail for that reason and not
    // because of the missing connection.
    ChromecastSession fresh(ChromecastDevice{QStringLiteral("x"), QStringLiteral("127.0.0.1"), 1});
    EXPECT_EQ(failureOf(fresh.play()), names::message::nothingIsPlaying);
    EXPECT_EQ(failureOf(fresh.pause()), names::message::nothingIsPlaying);

    Receiver receiver(Behaviour::closeAfterLoad);
    ChromecastSession session(receiver.fake.device(), longLimits());
    ASSERT_EQ(startOn(session), std::nullopt);
    // The start succeeds and the receiver closes afterwards, so a first play may still get
    // through. Repeating it until it fails waits for the session to notice the close.
    ASSERT_TRUE(waitUntil([&] { return failureOf(session.play()).has_value(); }));
    // A media session id exists by now, so the closed connection is the reason reported, not that
    // nothing is playing.
    EXPECT_EQ(failureOf(session.play()), names::message::connectionClosed);
    EXPECT_EQ(failureOf(session.pause()), names::message::connectionClosed);
    runTask(session.stop());
}

// The id is taken from a media status even when that status does not answer the LOAD, and it stays
// readable after the start has failed.
TEST(ChromecastSession, AStrayStatusStillGivesItsMediaSessionId) {
    Receiver receiver(Behaviour::strayMediaStatus);
    ChromecastSession session(receiver.fake.device(), longLimits());
    EXPECT_EQ(startOn(session), QStringLiteral("LOAD_FAILED"));
    EXPECT_EQ(session.mediaSessionId(), FakeCastReceiver::strayMediaSessionId);
}

TEST(ChromecastSession, ARefusedConnectionFailsAndStopSendsNothing) {
    quint16 port = 0;
    {
        // Port 0 lets the system pick a free port. The server closes at the end of this block,
        // which leaves a port number where nothing is listening.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        port = closed.serverPort();
    }
    ChromecastSession session(
        ChromecastDevice{QStringLiteral("gone"), QStringLiteral("127.0.0.1"), port}, longLimits());
    const auto failure = startOn(session);
    ASSERT_TRUE(failure);
    // Refusal must be reported as such; under the long limits, a time-out here would mean that the
    // session sat through its connection wait.
    EXPECT_FALSE(failure->startsWith(QStringLiteral("timed out"))) << failure->toStdString();
    EXPECT_NO_THROW(runTask(session.stop()));
}

TEST(ChromecastSession, StopDuringTheConnectionFailsTheStartAtOnceAndSendsNothing) {
    Receiver receiver(Behaviour::normal);
    ChromecastSession session(receiver.fake.device(), longLimits());
    Gate gate;
    // Replaces the connecting step with one that waits at the gate and then makes the real TLS
    // connection, so the test can stop the session at a known point.
    session.connector =
        [&gate](ChromecastDevice device) -> QCoro::Task<std::unique_ptr<QSslSocket>> {
        co_await gate.wait();
        co_return co_await ChromecastSession::_connectTls(std::move(device));
    };
    std::optional<QString> failure;
    bool done = false;
    auto starting = startInBackground(session, failure, done);
    // Checked without running the event loop: the start has already advanced to the gate inside
    // the call above.
    ASSERT_EQ(gate.waiting(), 1);
    runTask(session.stop());
    // The gate is still shut here, so the start must fail because of the stop, without waiting for
    // its connector to return.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(failure, names::message::sessionStopped);

    // The connection that comes late is dropped; nothing reaches the receiver.
    gate.open();
    waitUntil([] { return false; }, milliseconds(300));
    EXPECT_TRUE(receiver.fake.received().isEmpty());
}

TEST(ChromecastSession, StopDuringTheLaunchFailsTheStartAndSendsNoLoad) {
    Receiver receiver(Behaviour::silent);
    ChromecastSession session(receiver.fake.device(), longLimits());
    std::optional<QString> failure;
    bool done = false;
    auto starting = startInBackground(session, failure, done);
    // Waiting for the LAUNCH to arrive makes sure that the stop falls into the wait for its answer
    // and not into the connection step.
    ASSERT_TRUE(waitUntil(
        [&] { return !receiver.fake.receivedOfType(std::string(names::type::launch)).isEmpty(); }));
    runTask(session.stop());
    // One second is far below the 8 seconds allowed for the launch, so a start that merely timed
    // out would not pass.
    ASSERT_TRUE(waitUntil([&] { return done; }, milliseconds(1000)));
    EXPECT_EQ(failure, names::message::sessionStopped);
    waitUntil([] { return false; }, milliseconds(100));
    EXPECT_TRUE(receiver.fake.receivedOfType(std::string(names::type::load)).isEmpty());
    // The two are CONNECT and LAUNCH. The silent receiver gave no session id, so there is nothing
    // a STOP could name.
    EXPECT_EQ(withoutHeartbeat(receiver.fake.received()).size(), 2);
}

TEST(ChromecastSession, DestroyingTheSessionFailsAStartThatWaits) {
    Receiver receiver(Behaviour::silent);
    // Held by pointer so that the test can destroy the session while its start is suspended.
    auto session = std::make_unique<ChromecastSession>(receiver.fake.device(), longLimits());
    std::optional<QString> failure;
    bool done = false;
    auto starting = startInBackground(*session, failure, done);
    ASSERT_TRUE(waitUntil(
        [&] { return !receiver.fake.receivedOfType(std::string(names::type::launch)).isEmpty(); }));
    // The background coroutine still has a reference to the session, but after the failure it
    // touches only failure and done, which belong to the test.
    session.reset();
    ASSERT_TRUE(waitUntil([&] { return done; }, milliseconds(1000)));
    EXPECT_EQ(failure, names::message::sessionStopped);
}

TEST(ChromecastSession, AMessageOverTheFrameLimitFailsTheStart) {
    Receiver receiver(Behaviour::normal);
    ChromecastSession session(receiver.fake.device(), longLimits());
    std::optional<QString> failure;
    try {
        // The title travels inside the LOAD, so its 70000 characters push that one message over
        // the limit while the smaller messages before it pass. startOn cannot be used because it
        // sends the fixed title.
        runTask(session.start(kUrl, kMime, kPosition, QString(70000, QLatin1Char('t'))));
    } catch (const ChromecastException& error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, names::message::messageTooLarge);
    EXPECT_TRUE(receiver.fake.receivedOfType(std::string(names::type::load)).isEmpty());
    // The app was already launched when the LOAD proved too large, so the failed start has to end
    // it with a STOP.
    EXPECT_EQ(receiver.fake.receivedOfType(std::string(names::type::stop)).size(), 1);
}

TEST(ChromecastSession, AcceptsTheReceiversCertificateOnItsOwnSocketOnly) {
    Receiver receiver(Behaviour::normal);
    ChromecastSession session(receiver.fake.device(), longLimits());
    ASSERT_EQ(startOn(session), std::nullopt);
    runTask(session.stop());

    // Asked after a full connection, so a session that had relaxed the process-wide default would
    // be caught.
    EXPECT_NE(QSslConfiguration::defaultConfiguration().peerVerifyMode(), QSslSocket::VerifyNone);
    // A socket with the default configuration still refuses the self-signed certificate.
    QSslSocket plain;
    bool refused = false;
    bool encrypted = false;
    // Both outcomes are recorded so that the wait below ends either way. No one tells the socket
    // to ignore the errors, so Qt gives up the handshake once they are reported.
    QObject::connect(&plain, &QSslSocket::sslErrors, [&refused] { refused = true; });
    QObject::connect(&plain, &QSslSocket::encrypted, [&encrypted] { encrypted = true; });
    plain.connectToHostEncrypted(QStringLiteral("127.0.0.1"), receiver.fake.port());
    ASSERT_TRUE(waitUntil([&] { return refused || encrypted; }));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(encrypted);
}

} // namespace
