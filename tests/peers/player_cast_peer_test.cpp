// The player screen casting to gmediarender in the private test network, through the real
// picker and overlay with real clicks: the menu's "Cast to TV" searches the network, the
// renderer's row casts the playing library video from 2:30, which our local media server serves
// on the test network's address (the renderer reports PLAYING and fetches from far into the
// file once the start position's Seek reached it), the overlay's pause reaches the renderer, and
// "Stop casting" leaves it STOPPED. The same picker lists our own Cast receiver, which gets a LOAD
// of the served address and fetches a range of it. Run through tests/peers/in_test_network.sh;
// outside it the suite fails at once rather than cast on a real network.

#include "tests/app/player/player_window_fixture.h"

#include "app/network/cast_session.h"
#include "app/network/cast_target.h"
#include "app/network/local_media_server.h"
#include "app/network/upnp.h"
#include "app/player/cast_device_picker.h"
#include "app/player/player_cast_session.h"
#include "peers/renderer_peer.h"
#include "support/fake_cast_receiver.h"
#include "support/fake_network_addresses.h"
#include "support/media_fixtures.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

using std::chrono::milliseconds;
using testing_support::becomes;
using testing_support::MediaFixtures;
using testing_support::RendererPeerEnvironment;
using testing_support::waitUntil;

namespace {

const QString kRendererName = QStringLiteral("Vexalune Player Renderer");

RendererPeerEnvironment* const peer = new RendererPeerEnvironment(
    kRendererName, 49497, QStringLiteral("uuid:5e7a1f00-0000-4000-8000-000000000007"));
[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(peer);

class PlayerCastPeers : public player_test::PlayerWindowTest {
protected:
    PlayerCastPeers() { failOnQmlWarnings = false; }
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override {
        PlayerWindowTest::SetUp();
        PlayerScreenServices shared = windowServices();
        // The real search, with shorter waits than on a real network; our Cast receiver, when a
        // test starts one, stands in for the mDNS answers.
        shared.pickCastDevice = [this] {
            UpnpSearchOptions upnp;
            upnp.gap = milliseconds(100);
            upnp.listen = milliseconds(800);
            ChromecastSearchOptions chromecast;
            chromecast.gap = milliseconds(100);
            chromecast.listen = milliseconds(800);
            CastSearches searches = CastSearches::lan(upnp, chromecast);
            if (receiver) {
                searches.chromecasts =
                    [device = receiver->device()]() -> QCoro::Task<QList<ChromecastDevice>> {
                    co_return {device};
                };
            }
            return pickCastDevice(CastPickerTheme::Dark,
                                  [searches] { return CastTarget::discover(searches); });
        };
        // The network's own cast, its server watched for the renderer's requests.
        shared.makeCast = [this](const CastTarget& target) -> std::shared_ptr<PlayerCast> {
            auto server = std::make_unique<LocalMediaServer>();
            server->setObserver(
                [this](const MediaRequestRecord& record) { requests.append(record); });
            return std::make_shared<PlayerCastSession>(
                std::make_shared<CastSession>(target, std::move(server)));
        };
        share(shared);
    }

    // The picker's row of the receiver of that name, once the search listed it.
    QQuickItem* rowOf(const QString& name) {
        QQuickItem* found = nullptr;
        waitUntil(
            [&] {
                for (int i = 0; i < 8 && found == nullptr; ++i) {
                    QQuickItem* row = find(QStringLiteral("castTarget%1").arg(i));
                    if (row != nullptr && row->property("text").toString() == name) {
                        found = row;
                    }
                }
                return found != nullptr;
            },
            milliseconds(10000));
        return found;
    }

    QList<MediaRequestRecord> requests;
    std::unique_ptr<testing_support::FakeCastReceiver> receiver;
};

TEST_F(PlayerCastPeers, ThePickersRendererRowCastsTheVideoFromWhereItWasThroughPauseAndStop) {
    // 205 s of noise at the highest quality: about 10 MB, so 2:30 lies megabytes in.
    const QString file =
        MediaFixtures(peer->mediaPath())
            .make(QStringLiteral("long.ogg"),
                  {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"anoisesrc=d=205:c=white:a=0.3:r=44100"_qs,
                   u"-ac"_qs, u"2"_qs, u"-c:a"_qs, u"libvorbis"_qs, u"-q:a"_qs, u"10"_qs});
    ASSERT_FALSE(file.isEmpty());
    ASSERT_NO_FATAL_FAILURE(show({video(file, std::chrono::seconds(205))}));
    fake->jumpTo(std::chrono::seconds(150));

    ASSERT_NO_FATAL_FAILURE(openCastPicker());
    QQuickItem* row = rowOf(kRendererName);
    ASSERT_NE(row, nullptr) << "the search did not list the renderer";
    waitUntil([] { return false; }, milliseconds(300));
    click(row);

    ASSERT_TRUE(waitUntil([&] { return shows(u"castOverlay"_qs); }));
    EXPECT_TRUE(becomes([] { return peer->transportState() == u"PLAYING"; }))
        << peer->transportState().toStdString();
    EXPECT_TRUE(peer->currentUri().startsWith(u"http://127.0.0.2:"_qs))
        << peer->currentUri().toStdString();
    EXPECT_FALSE(fake->state().playing) << "the local player pauses while the renderer plays";
    const auto fetchedFarIn = [this] {
        for (const MediaRequestRecord& request : std::as_const(requests)) {
            if (request.range && request.range->startsWith("bytes=") &&
                request.range->mid(6).split('-').value(0).toLongLong() > 1000000) {
                return request.status == 206;
            }
        }
        return false;
    };
    EXPECT_TRUE(becomes(fetchedFarIn)) << "the start position's Seek did not reach the renderer";

    click(waitFor(u"castPlayPause"_qs));
    EXPECT_TRUE(becomes([] { return peer->transportState() == u"PAUSED_PLAYBACK"; }))
        << peer->transportState().toStdString();
    click(waitFor(u"castStop"_qs));
    EXPECT_TRUE(becomes([] { return peer->transportState() == u"STOPPED"; }))
        << peer->transportState().toStdString();
    EXPECT_FALSE(state->casting());
}

TEST_F(PlayerCastPeers, OurCastReceiversRowLoadsTheServedAddressWhichItFetchesInRanges) {
    // The receiver listens on loopback: the server serves on the address facing it.
    QNetworkAddressEntry loopback;
    loopback.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
    loopback.setPrefixLength(8);
    const testing_support::FakeNetworkAddresses addresses(
        QList<NetworkAddresses::Interface>{{QStringLiteral("lo"), {loopback}}});
    receiver = std::make_unique<testing_support::FakeCastReceiver>();
    receiver->fetchMedia = true;
    ASSERT_TRUE(receiver->listen().isEmpty());
    const QString file =
        MediaFixtures(peer->mediaPath())
            .make(QStringLiteral("short.ogg"),
                  {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"sine=frequency=440:duration=20"_qs, u"-ac"_qs,
                   u"2"_qs, u"-c:a"_qs, u"libvorbis"_qs});
    ASSERT_FALSE(file.isEmpty());
    ASSERT_NO_FATAL_FAILURE(show({video(file, std::chrono::seconds(20))}));

    ASSERT_NO_FATAL_FAILURE(openCastPicker());
    QQuickItem* row = rowOf(receiver->device().name);
    ASSERT_NE(row, nullptr) << "the picker did not list the Cast receiver";
    EXPECT_EQ(row->property("subtitle").toString(), u"Google Cast \u2022 127.0.0.1"_qs);
    waitUntil([] { return false; }, milliseconds(300));
    click(row);

    ASSERT_TRUE(waitUntil([&] { return receiver->receivedOfType("LOAD").size() == 1; }));
    const std::string contentId =
        receiver->receivedOfType("LOAD").first().payload["media"]["contentId"];
    EXPECT_TRUE(QString::fromStdString(contentId).startsWith(u"http://127.0.0.1:"_qs)) << contentId;
    EXPECT_TRUE(QString::fromStdString(contentId).endsWith(u"/media.ogg"_qs)) << contentId;
    // The receiver reads the start of the media before it answers the LOAD.
    EXPECT_TRUE(waitUntil([&] { return !receiver->fetchStatuses().isEmpty(); }));
    EXPECT_EQ(receiver->fetchStatuses(), QList<int>{206});
    ASSERT_TRUE(waitUntil([&] { return shows(u"castOverlay"_qs); }));
    EXPECT_EQ(find(u"castingTo"_qs)->property("text").toString(), u"Casting to Fake Receiver"_qs);

    click(waitFor(u"castStop"_qs));
    EXPECT_TRUE(waitUntil([&] { return receiver->receivedOfType("STOP").size() == 1; }));
}

} // namespace
