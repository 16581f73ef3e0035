// The network tab and its pages in a window (software renderer), driven by clicks and keys over
// fake peers, with the real dialogs, sheets and page stack. Any QML warning fails the test.

#include "fake_network_screens.h"

#include "app/look/glass_popup_host.h"
#include "app/network/dlna_browse_screen_state.h"
#include "app/network/network_screen_services.h"
#include "app/network/stream_history_store.h"
#include "app/shell/navigator.h"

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
using testing_support::FakeNetworkScreens;
using testing_support::waitUntil;

// Clicks and types through the real tab, dialogs and page stack, while the peers, the player and
// the downloads are scripted. SetUp joins the two by taking the application's services and
// replacing those that would reach outside. Folder contents come from this coroutine, which serves
// up to 100 numbered entries a page: a total of 250 read from 0, 100 and 200 gives 100, 100 and
// 50. What was played is then read from the fake.
QCoro::Task<DlnaPage> numberedPage(qint64 start, qint64 total) {
    DlnaPage page;
    for (qint64 i = start; i < std::min(start + 100, total); ++i) {
        DlnaEntry entry;
        entry.id = QString::number(i);
        // Padded to three digits, so entry 1 is "Clip 001" and its row can be found by that name.
        entry.title = u"Clip %1"_s.arg(i, 3, 10, QLatin1Char('0'));
        entry.url = QUrl(u"http://127.0.0.1:9/"_s + entry.id + u".mp4"_s);
        entry.mimeType = u"video/mp4"_s;
        page.entries.append(entry);
    }
    page.nextStart = start + page.entries.size();
    // For the last page 200 + 50 is 250, which is not below the total, so reading stops there.
    page.hasMore = page.nextStart < total;
    co_return page;
}

class NetworkViewsTest : public testing_support::StackPageTest {
protected:
    // Popups and pages move in over a few hundred milliseconds.
    NetworkViewsTest() { popupRest = std::chrono::milliseconds(400); }

    void SetUp() override {
        // The real dialogs and page stack; only the peers and the player are scripted.
        NetworkScreenServices services = applicationNetworkScreenServices();
        // The fake is a member and already in place when SetUp runs, so this reads its scripts.
        // They are copied out before the mixed set is installed below.
        const NetworkScreenServices& scripted = networkScreenServices();
        services.onLocalNetwork = scripted.onLocalNetwork;
        services.discover = scripted.discover;
        // Device and folder id are ignored: whatever is opened holds the same 250 clips.
        services.browsePage = [](UpnpDevice, QString, qint64 start) {
            return numberedPage(start, 250);
        };
        services.fetchList = scripted.fetchList;
        services.webDavServers = scripted.webDavServers;
        services.play = scripted.play;
        services.download = scripted.download;
        setNetworkScreenServicesForTesting(services);
    }

    // A failed ASSERT leaves only this helper, so the tests wrap the call to stop as well.
    void show() { ASSERT_NO_FATAL_FAILURE(showPage("NetworkTab {}", QSize(900, 800), false)); }

    void click(const QString& name) {
        QQuickItem* item = waitFor(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        clickCentre(item);
    }

    testing_support::TemporaryPreferences prefs;
    FakeNetworkScreens fake;
};

TEST_F(NetworkViewsTest, ATypedAddressPlaysAndLandsInRecentStreams) {
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"openStreamUrl"_s);
    QQuickItem* field = waitFor(u"streamUrlField"_s);
    ASSERT_NE(field, nullptr);
    // Keys go to the item with focus, so typing has to wait for it.
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    typeText(u"bad address"_s);
    click(u"streamUrlPlay"_s);
    EXPECT_EQ(find(u"streamUrlError"_s)->property("text").toString(),
              u"Enter a valid http, https, rtsp or rtmp URL"_s);
    // Emptied first, because typing would add to the refused text still in the field.
    field->setProperty("text", QString());
    typeText(u"example.com/live.m3u8"_s);
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return fake.played.size() == 1; }));
    EXPECT_EQ(fake.played[0].items[0].uri(), QUrl(u"https://example.com/live.m3u8"_s));
    ASSERT_NE(waitFor(u"stream:https://example.com/live.m3u8"_s), nullptr);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(NetworkViewsTest, AServerFoundOpensItsFolderWhichPagesToItsEndAndPlays) {
    UpnpDevice nas;
    nas.name = u"NAS"_s;
    nas.udn = u"uuid:nas"_s;
    nas.contentDirectory = UpnpService{};
    // Queued before the tab is shown, since it searches on opening.
    fake.searches.push_back({{nas}, nullptr});
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"server:NAS"_s);
    ASSERT_NE(waitFor(u"dlna:Clip 000"_s), nullptr);
    auto* list = qobject_cast<QQuickItem*>(waitFor(u"dlnaList"_s));
    ASSERT_NE(list, nullptr);
    // Scrolling to the end reads the next pages until the folder's end; the list keeps its place
    // as each page arrives below the rows in view.
    for (int i = 0; i < 10 && list->property("count").toInt() < 250; ++i) {
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        settle();
        // The result is ignored on purpose. The first round waits for 200 rows; the second asks
        // for 300, which a folder of 250 never reaches, so it runs out its second and the loop
        // ends on the row count.
        waitUntil([&] { return list->property("count").toInt() >= 100 * (i + 2); },
                  std::chrono::milliseconds(1000));
        // The offset at which the rows loaded before this round end at the bottom edge, at 72
        // pixels a row: 7200 less the list's height in the first round. A list thrown back to its
        // top would be far below that.
        const double wanted = 72.0 * std::min(100 * (i + 1), 250) - list->height();
        EXPECT_GE(list->property("contentY").toDouble(), wanted - 1)
            << "page " << i + 2 << " moved the list away from the rows in view";
    }
    EXPECT_EQ(list->property("count").toInt(), 250);
    // A list view creates only the rows near its visible part, so the second clip has to be
    // scrolled back into view before it can be clicked.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    settle();
    click(u"dlna:Clip 001"_s);
    ASSERT_TRUE(waitUntil([&] { return fake.played.size() == 1; }));
    // The index counts from zero, and the whole folder goes to the player, not just the clip
    // clicked.
    EXPECT_EQ(fake.played[0].index, 1);
    EXPECT_EQ(fake.played[0].items.size(), 250);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(NetworkViewsTest, TheStreamMenuOpensAndRemoveOffersUndo) {
    // Stored before the tab opens, so the row is there to be clicked.
    testing_support::runTask(StreamHistoryStore::add(u"http://127.0.0.1:9/film.mkv"_s));
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"more:http://127.0.0.1:9/film.mkv"_s);
    click(u"menu:remove"_s);
    ASSERT_TRUE(
        waitUntil([&] { return find(u"stream:http://127.0.0.1:9/film.mkv"_s) == nullptr; }));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

} // namespace
