// The network tab and the DLNA folder page over the real UPnP client against minidlna in the
// private test network: the tab finds the server, its folder of 250 songs is read page by page
// to its end, and a tapped song goes to the player with the folder's songs. Only the player and
// the page stack are scripted. Run through tests/peers/in_test_network.sh.

#include "network_peer_fixture.h"

#include "app/network/dlna_browse_screen_state.h"
#include "app/network/network_routes.h"
#include "app/network/network_screen_services.h"
#include "app/network/network_tab_state.h"

#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using testing_support::runTask;
using testing_support::UpnpPeers;
using testing_support::waitUntil;

constexpr int kSongs = 250;

QCoro::Task<QVariant> push(QList<QVariantMap>* pushes, QVariantMap properties) {
    pushes->append(std::move(properties));
    co_return QVariant();
}

TEST(NetworkScreensDlnaPeer, TheTabFindsMinidlnaAndItsFolderPagesToItsEndAndPlays) {
    UpnpPeers peers;
    ASSERT_NO_FATAL_FAILURE(network_test::startInTestNetwork(peers, kSongs));
    testing_support::TemporaryPreferences preferences;

    network_test::Played played;
    QList<QVariantMap> pushes;
    NetworkScreenServices services = network_test::recordingPlays(played);
    services.push = [&pushes](QString, QVariantMap properties) {
        return push(&pushes, std::move(properties));
    };
    setNetworkScreenServicesForTesting(services);

    {
        NetworkTabState tab;
        ASSERT_TRUE(waitUntil([&] { return !tab.searching(); }, std::chrono::seconds(15)));
        EXPECT_TRUE(tab.onLan());
        bool found = false;
        for (const QVariant& row : tab.devices()) {
            found = found || row.toMap().value(u"udn"_s).toString() == peers.server().udn;
        }
        ASSERT_TRUE(found) << "minidlna was not found";
        tab.openDevice(peers.server().udn);
        ASSERT_TRUE(waitUntil([&] { return pushes.size() == 1; }));
        const auto route = pushes[0].value(u"route"_s).value<DlnaBrowseRoute>();
        EXPECT_EQ(route.objectId, u"0"_s);

        DlnaBrowseScreenState folder;
        folder.setRoute(
            QVariant::fromValue(DlnaBrowseRoute{route.device, peers.songsId(), u"songs"_s}));
        ASSERT_TRUE(waitUntil([&] { return !folder.loading(); }, std::chrono::seconds(15)));
        ASSERT_FALSE(folder.failed());
        EXPECT_EQ(folder.entries().size(), 100);
        while (folder.hasMore()) {
            const qsizetype before = folder.entries().size();
            runTask(folder.runLoadMore(), std::chrono::seconds(15));
            ASSERT_GT(folder.entries().size(), before);
        }
        EXPECT_EQ(folder.entries().size(), kSongs);

        runTask(folder.runOpen(3));
        ASSERT_EQ(played.items.size(), kSongs);
        EXPECT_EQ(played.index, 3);
        EXPECT_TRUE(played.items[3].isAudio());
        EXPECT_EQ(played.items[3].uri(), folder.visible()[3].url);
    }
    setNetworkScreenServicesForTesting(std::nullopt);
    EXPECT_TRUE(peers.stop().isEmpty());
}

} // namespace
