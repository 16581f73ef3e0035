// The WebDAV folder page and the channel list over the real clients: Apache mod_dav on loopback
// for WebDAV, our own HTTP server on loopback for an IPTV list. Only the player is scripted.

#include "network_peer_fixture.h"

#include "app/network/channel_list_screen_state.h"
#include "app/network/network_routes.h"
#include "app/network/network_screen_services.h"
#include "app/network/web_dav_browse_screen_state.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using network_test::ApacheAlbum;
using network_test::ChannelListServer;
using network_test::statusOf;
using testing_support::runTask;
using testing_support::waitUntil;

class NetworkScreensPeerTest : public ::testing::Test {
protected:
    // The installed services hold a reference to `played`, so TearDown() removes them while the
    // fixture, and with it the record, still exists.
    void SetUp() override { setNetworkScreenServicesForTesting(network_test::recordingPlays(played)); }
    void TearDown() override { setNetworkScreenServicesForTesting(std::nullopt); }

    network_test::Played played;
};

TEST_F(NetworkScreensPeerTest, AWebDavSongPlaysWithTheLoginThatApacheAccepts) {
    ApacheAlbum apache;
    ASSERT_TRUE(apache.error().isEmpty()) << apache.error().toStdString();
    const WebDavServer& server = apache.server();
    WebDavBrowseScreenState state;
    state.setRoute(
        QVariant::fromValue(WebDavBrowseRoute{server, apache.url(u"/dav/Album/"_s), u"Album"_s}));
    // Loading runs in the background; entries and error text are meaningful only once it has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(state.errorText().isEmpty()) << state.errorText().toStdString();
    ASSERT_EQ(state.entries().size(), 4);

    runTask(state.runOpen(1)); // "02 two.mp3"
    // The folder's four entries shrink to its two mp3 files: the clip and the text file stay out
    // of the queue. The index counts within that queue, and here equals the row because the songs
    // come first.
    ASSERT_EQ(played.items.size(), 2) << "only the songs";
    EXPECT_EQ(played.index, 1);
    EXPECT_EQ(statusOf(played.items[1]), 200);
    // Without the login the same address is refused: the header is what let it through.
    EXPECT_EQ(statusOf(PlayItem::network(*played.items[1].uri())), 401);

    WebDavServer wrong = server;
    wrong.pass = u"not it"_s;
    // The same state object is used again, so this also checks that the rows of the earlier,
    // successful load do not stay behind the error.
    state.setRoute(QVariant::fromValue(WebDavBrowseRoute{wrong, wrong.url, wrong.name}));
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, std::chrono::seconds(20)));
    EXPECT_EQ(state.errorText(), u"The server refused the user name or password"_s);
    EXPECT_TRUE(state.rows().isEmpty());
}

TEST_F(NetworkScreensPeerTest, AChannelListServedOnLoopbackIsFilteredAndTheFifthShownPlays) {
    ChannelListServer http;
    ChannelListScreenState state;
    state.setRoute(
        QVariant::fromValue(ChannelListRoute{u"TV"_s, http.listUrl(), {}, std::nullopt}));
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, std::chrono::seconds(20)));
    ASSERT_FALSE(state.failed());
    EXPECT_EQ(state.channelCount(), 20);
    // News comes first both by the alphabet and by appearance, as channel 0 is in it, so this does
    // not tell which order the screen uses.
    EXPECT_EQ(state.groups(), (QStringList{u"News"_s, u"Sport"_s}));
    state.selectGroup(u"Sport"_s);
    // The query is in lower case while the names have "Match", so the filter has to ignore case.
    state.setQuery(u"match"_s);
    // Sport: 1, 3, 5, ...; "Match": 1, 5, 9, 13, 17.
    ASSERT_EQ(state.rows()->rowCount(), 5);
    // The row counts from zero among the rows shown: row 4 is the fifth match, channel 17, not
    // channel 4 of the full list. The queue likewise holds just the five shown.
    runTask(state.runPlay(4));
    ASSERT_EQ(played.items.size(), 5);
    EXPECT_EQ(played.index, 4);
    EXPECT_EQ(played.items[4].title(), u"Match 17"_s);
    // Choosing a group, searching and playing all work on the list already loaded; none of them
    // fetches it again.
    EXPECT_EQ(http.requests(), 1);
}

} // namespace
