// Casting to real peers in the private test network: gmediarender plays Ogg files that our
// local media server serves on the test network's address, through pause, play, stop and a
// start position it reaches with a Range request; discovery finds avahi's Cast receiver before
// the renderer. Run through tests/peers/in_test_network.sh; outside it the suite fails at once
// rather than cast on a real network.

#include "app/network/cast_session.h"
#include "app/network/cast_target.h"
#include "app/network/upnp.h"
#include "app/network/upnp_exception.h"
#include "peers/avahi_peer.h"
#include "peers/renderer_peer.h"
#include "support/media_fixtures.h"
#include "support/run_task.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using std::chrono::microseconds;
using std::chrono::milliseconds;
using testing_support::AvahiPeer;
using testing_support::becomes;
using testing_support::MediaFixtures;
using testing_support::RendererPeerEnvironment;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// The renderer that all tests here share. The tests reach it through this pointer for its media
// folder, its address and its transport state.
RendererPeerEnvironment* const peer =
    new RendererPeerEnvironment(QStringLiteral("Vexalune Cast Renderer"), 49496,
                                QStringLiteral("uuid:5e7a1f00-0000-4000-8000-000000000006"));
// Registered during static initialization, before any test runs. GoogleTest takes ownership and
// deletes the environment, so nothing here may delete peer. This line has to stay below peer,
// because variables of one file are initialized in the order of their definition.
[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(peer);

// An Ogg Vorbis file made by ffmpeg from the lavfi source.
QString oggFile(const QString& name, const QString& source) {
    // The files go into the renderer environment's media folder. Quality 10 is the highest that
    // libvorbis has and makes large files, which the test of the start position needs. The callers
    // take an empty path as a failure.
    return MediaFixtures(peer->mediaPath())
        .make(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                     QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                     QStringLiteral("libvorbis"), QStringLiteral("-q:a"), QStringLiteral("10")});
}

bool refused(const QString& host, quint16 port) {
    QTcpSocket probe;
    probe.connectToHost(host, port);
    // True when no connection comes about within a second, whether it was refused or went
    // unanswered.
    return !probe.waitForConnected(1000);
}

std::shared_ptr<CastSession> rendererSession(QList<MediaRequestRecord>& requests) {
    auto server = std::make_unique<LocalMediaServer>();
    // The observer keeps a reference to the caller's list, so the list has to outlive the session
    // that takes the server. The tests declare it before the session, so it is destroyed after it.
    server->setObserver([&requests](const MediaRequestRecord& record) { requests.append(record); });
    return std::make_shared<CastSession>(CastTarget::forDlna(peer->renderer()), std::move(server));
}

TEST(GmediarenderCast, PlaysAServedOggThroughPausePlayAndStop) {
    const QString song =
        oggFile(QStringLiteral("song.ogg"), QStringLiteral("sine=frequency=440:duration=20"));
    ASSERT_FALSE(song.isEmpty());
    QList<MediaRequestRecord> requests;
    auto session = rendererSession(requests);

    runTask(session->start(song, microseconds(0), QStringLiteral("A Song"), std::nullopt));
    ASSERT_TRUE(session->server().serving());
    // Kept in a variable because it is needed again after stop(), to see that nothing listens
    // there any more.
    const quint16 port = *session->server().port();
    // Served on the test network's address, the one facing the renderer.
    EXPECT_EQ(peer->currentUri(), QStringLiteral("http://127.0.0.2:%1/%2/media.ogg")
                                      .arg(port)
                                      .arg(session->server().token()));
    EXPECT_TRUE(becomes([] { return peer->transportState() == u"PLAYING"; }))
        << peer->transportState().toStdString();
    // The renderer says PLAYING at once; its pipeline fetches the media a little later.
    ASSERT_TRUE(becomes([&requests] { return !requests.isEmpty(); }))
        << peer->transportState().toStdString();
    EXPECT_EQ(requests[0].method, "GET");
    // A renderer may ask for the whole file, answered with 200, or begin with a Range request,
    // answered with 206. Both are fine here.
    EXPECT_TRUE(requests[0].status == 200 || requests[0].status == 206) << requests[0].status;

    // After each command the test waits for the state it leads to, so that the next command meets
    // a renderer that has settled.
    runTask(session->pause());
    EXPECT_TRUE(becomes([] { return peer->transportState() == u"PAUSED_PLAYBACK"; }))
        << peer->transportState().toStdString();
    runTask(session->play());
    EXPECT_TRUE(becomes([] { return peer->transportState() == u"PLAYING"; }))
        << peer->transportState().toStdString();

    runTask(session->stop());
    EXPECT_TRUE(becomes([] { return peer->transportState() == u"STOPPED"; }))
        << peer->transportState().toStdString();
    // Stopping must end the server along with the playback. The failed connection confirms from
    // outside what serving() says.
    EXPECT_FALSE(session->server().serving());
    EXPECT_TRUE(refused(QStringLiteral("127.0.0.2"), port));
}

TEST(GmediarenderCast, AStartPositionIsReachedWithARangeFromThere) {
    // 205 s of noise at the highest quality: about 10 MB, so 2:30 lies megabytes in.
    const QString song = oggFile(QStringLiteral("long.ogg"),
                                 QStringLiteral("anoisesrc=d=205:c=white:a=0.3:r=44100"));
    ASSERT_FALSE(song.isEmpty());
    QList<MediaRequestRecord> requests;
    auto session = rendererSession(requests);

    runTask(session->start(song, std::chrono::seconds(150), QStringLiteral("Long"), std::nullopt),
            milliseconds(15000));
    // Looks for the first open-ended request from beyond 1000000 bytes and lets its status decide.
    // For "bytes=7300000-" mid(6) leaves "7300000-" and chopped(1) leaves 7300000. "bytes=0-" from
    // the start of playback gives 0 and is passed over, as are requests without a range or with an
    // end.
    const auto seekedFar = [&requests] {
        for (const MediaRequestRecord& request : requests) {
            if (request.range && request.range->startsWith("bytes=") &&
                request.range->endsWith('-') &&
                request.range->mid(6).chopped(1).toLongLong() > 1000000) {
                return request.status == 206;
            }
        }
        return false;
    };
    // This text is put together only when the expectation fails. It lists each request with its
    // range and status, to show what the renderer asked for instead.
    EXPECT_TRUE(becomes(seekedFar)) << [&requests] {
        std::string seen;
        for (const MediaRequestRecord& request : requests) {
            seen += request.method.toStdString() + " " +
                    request.range.value_or("(no range)").toStdString() + " " +
                    std::to_string(request.status) + "\n";
        }
        return seen;
    }() << peer->transportState().toStdString();
    // The renderer is shared, so playback has to end before another test uses it.
    runTask(session->stop());
}

TEST(CastPeers, DiscoveryListsAvahisCastReceiverBeforeTheRenderer) {
    AvahiPeer avahi;
    const QString failure = avahi.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    UpnpSearchOptions upnp;
    // Both peers run on this machine and answer quickly, so short waits are enough and keep the
    // test brief.
    upnp.gap = milliseconds(100);
    upnp.listen = milliseconds(600);
    ChromecastSearchOptions chromecast;
    chromecast.gap = milliseconds(100);
    chromecast.listen = milliseconds(600);

    const QList<CastTarget> targets =
        runTask(CastTarget::discover(CastSearches::lan(upnp, chromecast)));
    // An assertion and not an expectation, because the lines below index both entries. Their order
    // is part of the check: the Cast receiver first, then the renderer.
    ASSERT_EQ(targets.size(), 2) << avahi.log().toStdString();
    EXPECT_EQ(
        targets[0].chromecast(),
        (ChromecastDevice{AvahiPeer::friendlyName, QStringLiteral("127.0.0.1"), AvahiPeer::port}));
    EXPECT_EQ(targets[1].dlna(), peer->renderer());
    EXPECT_EQ(targets[1].host(), QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(avahi.stop().isEmpty());
}

} // namespace
