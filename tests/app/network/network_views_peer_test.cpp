// The network tab and its pages in a window (software renderer), driven by clicks and keys over
// the real clients on loopback: an IPTV list from our own HTTP server opened through the URL
// dialog, filtered by a group chip and typed search text, and a WebDAV folder of Apache mod_dav
// browsed to a song that plays with the login Apache accepted. Only the player (and, for WebDAV,
// the saved server list) is scripted; dialogs, page stack and fetches are the real ones. Any QML
// warning fails the test.

#include "network_peer_fixture.h"

#include "app/network/network_screen_services.h"

#include "support/find_item.h"
#include "support/run_task.h"
#include "support/stack_page_test.h"
#include "support/temporary_preferences.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using network_test::ApacheAlbum;
using network_test::ChannelListServer;
using network_test::statusOf;
using testing_support::findVisibleItem;
using testing_support::listRowAt;
using testing_support::waitUntil;

QCoro::Task<bool> offTheLocalNetwork() {
    co_return false;
}

QCoro::Task<QList<UpnpDevice>> noDevices(QString) {
    co_return {};
}

QCoro::Task<QList<WebDavServer>> savedServers(QList<WebDavServer> servers) {
    co_return servers;
}

class NetworkViewsPeerTest : public testing_support::StackPageTest {
protected:
    // Popups and pages move in over a few hundred milliseconds.
    NetworkViewsPeerTest() { popupRest = std::chrono::milliseconds(400); }

    void SetUp() override {
        services = network_test::recordingPlays(played);
        // Loopback only: the tab's search for media servers never reaches the machine's network.
        services.onLocalNetwork = offTheLocalNetwork;
        services.discover = noDevices;
        setNetworkScreenServicesForTesting(services);
    }

    void TearDown() override {
        StackPageTest::TearDown();
        setNetworkScreenServicesForTesting(std::nullopt);
    }

    void show() { ASSERT_NO_FATAL_FAILURE(showPage("NetworkTab {}", QSize(900, 800), true)); }

    // The shown item of that name once it rests (pages below the top one keep theirs, hidden).
    QQuickItem* waitForShown(const QString& name) {
        waitUntil([&] { return findVisibleItem(window->contentItem(), name) != nullptr; },
                  std::chrono::seconds(20));
        waitUntil([] { return false; }, popupRest);
        return findVisibleItem(window->contentItem(), name);
    }

    void click(const QString& name) {
        ASSERT_TRUE(waitForStackRest());
        QQuickItem* item = waitForShown(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        clickCentre(item);
    }

    testing_support::TemporaryPreferences prefs;
    NetworkScreenServices services;
    network_test::Played played;
};

TEST_F(NetworkViewsPeerTest, ATypedChannelListIsFilteredByChipAndSearchAndTheFifthShownPlays) {
    ChannelListServer http;

    ASSERT_NO_FATAL_FAILURE(show());
    click(u"openStreamUrl"_s);
    QQuickItem* field = waitForShown(u"streamUrlField"_s);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    typeText(http.listUrl().toString());
    QTest::keyClick(window.get(), Qt::Key_Return);

    QQuickItem* channels = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            channels = findVisibleItem(window->contentItem(), u"channelList"_s);
            return channels != nullptr;
        },
        std::chrono::seconds(20)))
        << "the list did not open in the channel list";
    EXPECT_EQ(channels->property("count").toInt(), 20);
    EXPECT_EQ(
        findVisibleItem(window->contentItem(), u"channelCount"_s)->property("text").toString(),
        u"20 channels"_s);

    click(u"chip:Sport"_s);
    ASSERT_TRUE(waitUntil([&] { return channels->property("count").toInt() == 10; }));
    EXPECT_TRUE(
        findVisibleItem(window->contentItem(), u"chip:Sport"_s)->property("checked").toBool());
    click(u"channelSearch"_s);
    QQuickItem* search = waitForShown(u"channelSearchField"_s);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(waitUntil([&] { return search->hasActiveFocus(); }));
    typeText(u"match"_s);
    // Sport: 1, 3, 5, ...; "Match": 1, 5, 9, 13, 17.
    ASSERT_TRUE(waitUntil([&] { return channels->property("count").toInt() == 5; }));

    QQuickItem* fifth = listRowAt(channels, 4);
    ASSERT_NE(fifth, nullptr);
    ASSERT_TRUE(waitForStackRest());
    settle();
    EXPECT_EQ(fifth->objectName(), u"channel:Match 17"_s);
    clickCentre(fifth);
    ASSERT_TRUE(waitUntil([&] { return played.calls == 1; }));
    ASSERT_EQ(played.items.size(), 5);
    EXPECT_EQ(played.index, 4);
    const QStringList expected{u"Match 1"_s, u"Match 5"_s, u"Match 9"_s, u"Match 13"_s,
                               u"Match 17"_s};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(played.items[i].title(), expected[i]);
    }
    EXPECT_EQ(played.items[4].uri(), QUrl(u"http://127.0.0.1:9/17.ts"_s));
    EXPECT_EQ(http.requests(), 1) << "the tab's fetch is the screen's list";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(NetworkViewsPeerTest, AWebDavFolderOfApacheIsClickedThroughToASongThatPlaysWithItsLogin) {
    ApacheAlbum apache;
    ASSERT_TRUE(apache.error().isEmpty()) << apache.error().toStdString();
    const WebDavServer server = apache.server();
    // The saved list is scripted (the keychain has tests of its own); the listing is real.
    services.webDavServers = [server] { return savedServers({server}); };
    setNetworkScreenServicesForTesting(services);

    ASSERT_NO_FATAL_FAILURE(show());
    click(u"webdav:"_s + server.urlText());
    click(u"webDav:Album"_s);
    QQuickItem* song = waitForShown(u"webDav:02 two.mp3"_s);
    ASSERT_NE(song, nullptr) << "the folder did not open";
    ASSERT_TRUE(waitForStackRest());
    QQuickItem* list = findVisibleItem(window->contentItem(), u"webDavList"_s);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("count").toInt(), 4);
    clickCentre(song);
    ASSERT_TRUE(waitUntil([&] { return played.calls == 1; }));
    ASSERT_EQ(played.items.size(), 2) << "only the songs";
    EXPECT_EQ(played.index, 1);
    EXPECT_EQ(played.items[1].title(), u"02 two.mp3"_s);
    EXPECT_EQ(statusOf(played.items[1]), 200);
    // Without the login the same address is refused: the header is what let it through.
    EXPECT_EQ(statusOf(PlayItem::network(*played.items[1].uri())), 401);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

} // namespace
