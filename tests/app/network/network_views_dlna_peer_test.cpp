// The network tab and the DLNA folder pages in a window (software renderer), driven by clicks
// against minidlna in the private test network: the tab finds the server, a click opens it and
// then its folder of 250 songs, scrolling to the end reads every page, and a click on the last
// song sends the folder's songs to the player. Only the player is scripted; the page stack and
// the UPnP client are the real ones. Any QML warning fails the test. Run through
// tests/peers/in_test_network.sh.

#include "network_peer_fixture.h"

#include "app/network/network_screen_services.h"

#include "support/find_item.h"
#include "support/run_task.h"
#include "support/stack_page_test.h"
#include "support/temporary_preferences.h"

#include <QQuickItem>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using testing_support::findVisibleItem;
using testing_support::listRowAt;
using testing_support::UpnpPeers;
using testing_support::waitUntil;

constexpr int kSongs = 250;

class NetworkViewsDlnaPeerTest : public testing_support::StackPageTest {
protected:
    // Pages move in over a few hundred milliseconds.
    NetworkViewsDlnaPeerTest() { popupRest = std::chrono::milliseconds(400); }

    void SetUp() override { setNetworkScreenServicesForTesting(network_test::recordingPlays(played)); }

    void TearDown() override {
        StackPageTest::TearDown();
        setNetworkScreenServicesForTesting(std::nullopt);
    }

    void click(const QString& name) {
        ASSERT_TRUE(waitForStackRest());
        QQuickItem* item = waitFor(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        clickCentre(item);
    }

    testing_support::TemporaryPreferences prefs;
    network_test::Played played;
};

TEST_F(NetworkViewsDlnaPeerTest, ClicksOpenMinidlnaAndItsFolderWhichScrollsToItsEndAndPlays) {
    UpnpPeers peers;
    ASSERT_NO_FATAL_FAILURE(network_test::startInTestNetwork(peers, kSongs));

    ASSERT_NO_FATAL_FAILURE(showPage("NetworkTab {}", QSize(900, 800), false));
    // The tab's own search on opening finds the server.
    const QString serverRow = u"server:"_s + UpnpPeers::serverName;
    ASSERT_TRUE(waitUntil([&] { return find(serverRow) != nullptr; }, std::chrono::seconds(15)))
        << "minidlna was not found";
    click(serverRow);
    ASSERT_TRUE(
        waitUntil([&] { return find(u"dlna:songs"_s) != nullptr; }, std::chrono::seconds(15)));
    click(u"dlna:songs"_s);

    // The folder's list, on the page above the root's (whose list stays in the stack, hidden).
    QQuickItem* list = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            list = findVisibleItem(window->contentItem(), u"dlnaList"_s);
            return list != nullptr && list->property("count").toInt() > 2;
        },
        std::chrono::seconds(15)));
    EXPECT_EQ(list->property("count").toInt(), 100) << "the first page only";

    // Scrolling to the end reads the next page each time, until the folder's end.
    for (int i = 0; i < 10 && list->property("count").toInt() < kSongs; ++i) {
        const int before = list->property("count").toInt();
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        settle();
        ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() > before; },
                              std::chrono::seconds(15)))
            << "no page after " << before << " rows";
    }
    ASSERT_EQ(list->property("count").toInt(), kSongs);
    ASSERT_TRUE(waitUntil([&] {
        return findVisibleItem(window->contentItem(), u"dlnaEndRing"_s) == nullptr;
    })) << "the end ring stays after the last page";

    // Every row can be reached, each a song of its own.
    QSet<QString> titles;
    for (int i = 0; i < kSongs; ++i) {
        QQuickItem* row = listRowAt(list, i);
        ASSERT_NE(row, nullptr) << "row " << i;
        titles.insert(row->property("title").toString());
    }
    EXPECT_EQ(titles.size(), kSongs);

    QQuickItem* last = listRowAt(list, kSongs - 1);
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(waitForStackRest());
    settle();
    const QString lastTitle = last->property("title").toString();
    clickCentre(last);
    ASSERT_TRUE(waitUntil([&] { return played.calls == 1; }));
    ASSERT_EQ(played.items.size(), kSongs);
    EXPECT_EQ(played.index, kSongs - 1);
    const PlayItem& song = played.items[kSongs - 1];
    EXPECT_EQ(song.title(), lastTitle);
    EXPECT_TRUE(song.isAudio());
    ASSERT_TRUE(song.uri().has_value());
    EXPECT_EQ(song.uri()->host(), u"127.0.0.2"_s);
    EXPECT_EQ(song.uri()->port(), UpnpPeers::serverPort);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();

    root.reset();
    settle();
    EXPECT_TRUE(peers.stop().isEmpty());
}

} // namespace
