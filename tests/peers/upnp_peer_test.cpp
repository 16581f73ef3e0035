// UPnP and DLNA against real peers in the private test network: minidlna is searched for and
// browsed, gmediarender is searched for and plays minidlna's 20-s song through seek, pause and
// stop. Run through tests/peers/in_test_network.sh; outside it the suite fails at once rather than
// search a real network.

#include "app/network/upnp.h"
#include "app/network/upnp_exception.h"
#include "app/network/upnp_names.h"
#include "peers/renderer_peer.h"
#include "peers/upnp_peers.h"
#include "support/run_task.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using std::chrono::milliseconds;
using testing_support::avTransportAnswer;
using testing_support::currentUri;
using testing_support::runTask;
using testing_support::transportState;
using testing_support::UpnpPeers;
using testing_support::waitUntil;

namespace {

// More than two full pages of 100, so browsing ends on a short page: 100 + 100 + 50. The page
// sizes PeerBrowse expects must change with it.
constexpr int kSongs = 250;

// Shared by the tests of the program: set in the environment's SetUp, deleted in its TearDown.
// What a test adds to it, such as another renderer, keeps running for the tests after it.
UpnpPeers* peers = nullptr;

class PeersEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // A fatal failure in a global environment makes googletest skip the tests, so none of them
        // runs with a null peers.
        ASSERT_EQ(qgetenv("VEXALUNE_TEST_NETWORK"), "1")
            << "run through tests/peers/in_test_network.sh, never on a real network";
        // Assigned before start(), so that TearDown can still stop whatever was launched when
        // start() fails halfway.
        peers = new UpnpPeers;
        const QString failure = peers->start(kSongs);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    void TearDown() override {
        if (peers) {
            const QString failure = peers->stop();
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            delete peers;
            peers = nullptr;
        }
    }
};

// The variable exists for its initializer, which registers the environment before main runs.
// googletest owns the object and deletes it.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new PeersEnvironment);

// A short search over the test network's multicast route.
UpnpSearchOptions quickSearch() {
    UpnpSearchOptions options;
    options.gap = milliseconds(100);
    options.listen = milliseconds(600);
    return options;
}

// The playing position; -1 ms while the renderer cannot tell (it answers 500 during a seek).
milliseconds position(const UpnpDevice& renderer) {
    try {
        return Upnp::parseDuration(avTransportAnswer(renderer, UpnpNames::action::getPositionInfo,
                                                     QStringLiteral("RelTime")));
    } catch (const UpnpException&) {
        // Below each position the test waits for, so an unanswered request counts as "not there
        // yet" and the polling goes on.
        return milliseconds(-1);
    }
}

// Polls the renderer until the check holds; false when it never did within 5 s.
bool becomes(const std::function<bool()>& check) {
    return testing_support::becomes(check, milliseconds(5000));
}

TEST(PeerDiscovery, FindsTheServerAndEachRendererOnceSortedByName) {
    // The second renderer needs a port and a udn of its own beside the one the environment
    // started. It is launched last but its name sorts first, so the order checked below comes from
    // the name and not from the start.
    ASSERT_TRUE(peers
                    ->addRenderer(QStringLiteral("Another Test Renderer"), 49495,
                                  QStringLiteral("uuid:5e7a1f00-0000-4000-8000-000000000003"))
                    .isEmpty());

    // Searching for one device type must leave the other out: two renderers are running, yet a
    // single device is expected here.
    const QList<UpnpDevice> servers =
        runTask(Upnp::discover(UpnpNames::mediaServer, quickSearch()));
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0].name, UpnpPeers::serverName);
    EXPECT_EQ(servers[0].udn, UpnpPeers::serverUdn);
    ASSERT_TRUE(servers[0].contentDirectory);
    EXPECT_EQ(servers[0].contentDirectory->controlUrl,
              QUrl(QStringLiteral("http://127.0.0.2:8200/ctl/ContentDir")));
    EXPECT_EQ(servers[0].host(), QStringLiteral("127.0.0.2"));

    const QList<UpnpDevice> renderers =
        runTask(Upnp::discover(UpnpNames::mediaRenderer, quickSearch()));
    ASSERT_EQ(renderers.size(), 2);
    EXPECT_EQ(renderers[0].name, QStringLiteral("Another Test Renderer"));
    EXPECT_EQ(renderers[1].name, UpnpPeers::rendererName);
    EXPECT_EQ(renderers[1].udn, UpnpPeers::rendererUdn);
    ASSERT_TRUE(renderers[1].avTransport);
    EXPECT_EQ(renderers[1].avTransport->controlUrl,
              QUrl(QStringLiteral("http://127.0.0.2:49494/upnp/control/rendertransport1")));

    EXPECT_TRUE(runTask(Upnp::onLocalNetwork()));
}

TEST(PeerBrowse, PagesAFolderOf250As100And100And50) {
    QList<qsizetype> sizes;
    QSet<QString> ids;
    qint64 start = 0;
    bool more = true;
    // Three rounds are expected; the limit of ten ends the loop if the server keeps reporting
    // more.
    while (more && sizes.size() < 10) {
        const DlnaPage page = runTask(Upnp::browsePage(peers->server(), peers->songsId(), start));
        sizes.append(page.entries.size());
        for (const DlnaEntry& entry : page.entries) {
            // The set drops repeated ids, so 250 of them at the end prove that no page overlapped
            // another, which the page sizes alone would not show.
            ids.insert(entry.id);
            EXPECT_FALSE(entry.isContainer);
            EXPECT_TRUE(entry.isAudio());
            EXPECT_EQ(entry.mimeType, QStringLiteral("audio/mpeg"));
            ASSERT_TRUE(entry.url);
            EXPECT_EQ(entry.url->scheme(), QStringLiteral("http"));
            EXPECT_EQ(entry.url->host(), QStringLiteral("127.0.0.2"));
            EXPECT_GT(entry.duration.count(), 900);
            EXPECT_LT(entry.duration.count(), 1200);
            // A missing size becomes 0 and fails just as an empty file would.
            EXPECT_GT(entry.size.value_or(0), 0);
        }
        // The next page starts right after the entries received: 0 + 100 = 100, 100 + 100 = 200,
        // 200 + 50 = 250.
        EXPECT_EQ(page.nextStart, start + page.entries.size());
        start = page.nextStart;
        more = page.hasMore;
    }
    EXPECT_EQ(sizes, (QList<qsizetype>{100, 100, 50}));
    EXPECT_EQ(ids.size(), kSongs);
}

class PeerRenderer : public testing::Test {
protected:
    // Prints the end of the main renderer's log, and only for a failed test. Reading the log
    // empties it, so a later failure shows just what was written since.
    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "gmediarender's log:\n"
                      << peers->rendererLog().right(6000).toStdString() << "\n";
        }
    }
};

TEST_F(PeerRenderer, PlaysTheServersSongThroughSeekPauseAndStop) {
    const UpnpDevice& renderer = peers->renderer();
    const DlnaEntry& song = peers->longSong();
    ASSERT_TRUE(song.url);
    // The ampersand and angle brackets must be escaped in the XML that carries the title; reading
    // it back below shows that they survive the way to the renderer and back.
    const QString title = QStringLiteral("Rhythm & Blues <live>");

    runTask(Upnp::setMedia(renderer, *song.url, *song.mimeType, title));
    try {
        // The media is set but nothing plays yet, so the renderer must refuse the pause. The
        // refusal has to arrive as an exception with the HTTP status in its text.
        runTask(Upnp::pause(renderer));
        ADD_FAILURE() << "pause before play succeeded";
    } catch (const UpnpException& error) {
        EXPECT_STREQ(error.what(), "UpnpException: HTTP 500");
    }

    // Compared in fully encoded form, as the address travels in the request.
    EXPECT_EQ(currentUri(renderer), song.url->toString(QUrl::FullyEncoded));
    const QList<DlnaEntry> described = Upnp::parseDidl(avTransportAnswer(
        renderer, UpnpNames::action::getMediaInfo, QStringLiteral("CurrentURIMetaData")));
    ASSERT_EQ(described.size(), 1);
    EXPECT_EQ(described[0].title, title);

    runTask(Upnp::play(renderer));
    EXPECT_TRUE(becomes([&] { return transportState(renderer) == u"PLAYING"; }))
        << transportState(renderer).toStdString();
    // gmediarender drops a seek until its stream runs, so the seek waits for the clock to move.
    EXPECT_TRUE(becomes([&] { return position(renderer) >= milliseconds(1000); }));

    runTask(Upnp::seek(renderer, milliseconds(10000)));
    // The old position, a little over 1 s, and the -1 of an unanswered request both lie below the
    // target, so only a seek that took effect, or playing on for that long, gets into the range.
    // The upper bound is the song's length of 20 s.
    EXPECT_TRUE(becomes([&] {
        const auto now = position(renderer);
        return now >= milliseconds(10000) && now < milliseconds(20000);
    })) << position(renderer).count()
        << " ms";

    // About half of the song is left after the seek, so the pause meets a stream that still plays.
    runTask(Upnp::pause(renderer));
    EXPECT_TRUE(becomes([&] { return transportState(renderer) == u"PAUSED_PLAYBACK"; }))
        << transportState(renderer).toStdString();

    runTask(Upnp::stop(renderer));
    EXPECT_TRUE(becomes([&] { return transportState(renderer) == u"STOPPED"; }))
        << transportState(renderer).toStdString();
}

} // namespace
