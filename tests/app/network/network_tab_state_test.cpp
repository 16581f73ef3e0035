// The network tab's state over fake peers and dialogs, with the real history and pin stores in a
// temporary preferences store.

#include "fake_network_screens.h"

#include "app/l10n/app_strings.h"
#include "app/look/snackbars.h"
#include "app/network/network_routes.h"
#include "app/network/network_tab_state.h"
#include "app/network/stream_history_store.h"
#include "app/network/stream_url_dialog_state.h"

#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using testing_support::FakeNetworkScreens;
using testing_support::Gate;
using testing_support::runTask;
using testing_support::TemporaryPreferences;
using testing_support::waitUntil;

namespace {

// Runs the network tab's state without a window and checks the rows it exposes, the pages it
// pushes, the items it plays and the snackbars it shows. A tab searches as soon as it is built, so
// the fake's answers have to be queued before that. Coroutine actions run to their end through
// runTask, while calls that only start work are followed by waitUntil. History and pins go through
// the real store, so a test can seed them before the tab exists and read them back afterwards. The
// last two tests need no tab and feed typed or clipboard text to the URL dialog's state.
UpnpDevice device(const QString& name) {
    UpnpDevice made;
    made.name = name;
    made.udn = u"uuid:"_qs + name;
    made.contentDirectory = UpnpService{};
    return made;
}

// Keeps the order of the rows, so comparing the result checks sorting as well as content. Rows are
// variant maps: a misspelt key would give an empty string here, not an error.
QStringList deviceNames(const NetworkTabState& tab) {
    QStringList names;
    for (const QVariant& row : tab.devices()) {
        names.append(row.toMap().value(u"name"_qs).toString());
    }
    return names;
}

QStringList streamUrls(const NetworkTabState& tab) {
    QStringList urls;
    for (const QVariant& row : tab.streams()) {
        urls.append(row.toMap().value(u"url"_qs).toString());
    }
    return urls;
}

// Only the address is set; a test that cares about headers adds them to the result.
StreamEntry typed(const QString& url) {
    StreamEntry entry;
    entry.url = url;
    return entry;
}

// Nothing has to listen at this address, because the fake looks its list texts up by this exact
// URL.
const QString kList = u"http://127.0.0.1:9/tv.m3u"_qs;
// One channel and two channels sit on either side of the limit from which a list opens as a list.
const QString kOneChannel = u"#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/one.ts\n"_qs;
const QString kTwoChannels =
    u"#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/one.ts\n#EXTINF:-1,Two\nhttp://127.0.0.1:9/two.ts\n"_qs;

class NetworkTabStateTest : public ::testing::Test {
protected:
    // A tab whose start-up search has ended.
    std::unique_ptr<NetworkTabState> makeTab() {
        auto tab = std::make_unique<NetworkTabState>();
        // EXPECT and not ASSERT, because an ASSERT needs a function that returns void.
        EXPECT_TRUE(waitUntil([&] { return !tab->searching(); }));
        return tab;
    }

    // The write has finished when this returns, so a tab built afterwards starts with the entry in
    // its history.
    void addHistory(const QString& url, StreamAddOptions options = {}) {
        runTask(StreamHistoryStore::add(url, options));
    }

    // Declared before the fake, so it is set up first and torn down last. Tabs are locals of the
    // test bodies and are gone before either of them.
    TemporaryPreferences preferences;
    FakeNetworkScreens fake;
};

// ---- the media-server search ----

TEST_F(NetworkTabStateTest, OverlappingSearchesShowOnlyTheNewestWhicheverEndsFirst) {
    // Both orders must end in the same state: the newer answer shown and the spinner off.
    for (const bool newestFirst : {false, true}) {
        SCOPED_TRACE(newestFirst ? "newest ends first" : "oldest ends first");
        NetworkTabState tab;
        // The tab's own start-up search finds nothing at once.
        ASSERT_TRUE(waitUntil([&] { return !tab.searching(); }));
        // Each gate holds back one answer. Searches are handed out in the order they were queued,
        // so the first discover() gets "Old" and the second "New".
        auto older = std::make_shared<Gate>();
        auto newer = std::make_shared<Gate>();
        fake.searches.push_back({{device(u"Old"_qs)}, older});
        fake.searches.push_back({{device(u"New"_qs)}, newer});
        tab.discover();
        tab.discover();
        // Both searches have to be held at their gates before one opens; otherwise the order in
        // which they end would not be the one under test.
        ASSERT_TRUE(waitUntil([&] { return older->waiting() == 1 && newer->waiting() == 1; }));

        (newestFirst ? newer : older)->open();
        // Gives the released answer a chance to arrive, so an older one that was wrongly accepted
        // would show in the checks below.
        QCoreApplication::processEvents();
        if (newestFirst) {
            ASSERT_TRUE(waitUntil([&] { return !tab.searching(); }));
            EXPECT_EQ(deviceNames(tab), QStringList{u"New"_qs});
        } else {
            // The older answer is dropped; the spinner waits for the newer one.
            EXPECT_TRUE(tab.searching());
            EXPECT_TRUE(tab.devices().isEmpty());
        }
        (newestFirst ? older : newer)->open();
        // Nobody waiting means both answers have left their gates. The events processed next let
        // the late one reach the tab, where "Old" must neither replace "New" nor bring the spinner
        // back.
        ASSERT_TRUE(waitUntil([&] { return older->waiting() == 0 && newer->waiting() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(tab.searching());
        EXPECT_EQ(deviceNames(tab), QStringList{u"New"_qs});
    }
}

TEST_F(NetworkTabStateTest, OffALocalNetworkNothingIsSearched) {
    fake.onLan = false;
    // Queued so that a search started in spite of the network check would have a device to show.
    fake.searches.push_back({{device(u"Never"_qs)}, nullptr});
    const auto tab = makeTab();
    EXPECT_EQ(fake.discoverCalls, 0);
    EXPECT_FALSE(tab->onLan());
    EXPECT_TRUE(tab->devices().isEmpty());
}

TEST_F(NetworkTabStateTest, PinnedServersComeFirstAndUnpinningPutsThemBackInSearchOrder) {
    // Without a gate the answer comes at once, so makeTab returns with all three devices listed.
    fake.searches.push_back({{device(u"A"_qs), device(u"B"_qs), device(u"C"_qs)}, nullptr});
    const auto tab = makeTab();
    ASSERT_EQ(deviceNames(*tab), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));

    // Pins are keyed by the device's udn, which device() builds from the name: "C" becomes
    // "uuid:C".
    runTask(tab->runTogglePinned(u"uuid:C"_qs));
    EXPECT_EQ(deviceNames(*tab), (QStringList{u"C"_qs, u"A"_qs, u"B"_qs}));
    EXPECT_TRUE(tab->devices().first().toMap().value(u"pinned"_qs).toBool());

    // The tab has to remember the search order apart from the order shown: merely dropping the pin
    // from C, A, B would leave C in front, while A, B, C is wanted.
    runTask(tab->runTogglePinned(u"uuid:C"_qs));
    EXPECT_EQ(deviceNames(*tab), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
}

TEST_F(NetworkTabStateTest, OpeningAServerPushesItsRootContainer) {
    fake.searches.push_back({{device(u"NAS"_qs)}, nullptr});
    const auto tab = makeTab();
    // This call only starts the opening, hence the wait for the push.
    tab->openDevice(u"uuid:NAS"_qs);
    ASSERT_TRUE(waitUntil([&] { return fake.pushes.size() == 1; }));
    EXPECT_EQ(fake.pushes[0].page, NetworkTabState::dlnaPage);
    const auto route = fake.pushes[0].properties.value(u"route"_qs).value<DlnaBrowseRoute>();
    EXPECT_EQ(route.device.udn, u"uuid:NAS"_qs);
    // In UPnP's ContentDirectory the object id 0 is the root container, so browsing starts at the
    // top of the server.
    EXPECT_EQ(route.objectId, u"0"_qs);
    EXPECT_EQ(route.title, u"NAS"_qs);
}

// ---- the typed address ----

TEST_F(NetworkTabStateTest, ATypedListOpensTheChannelsOnlyWithTwoOrMore) {
    struct Case {
        const char* name;
        std::optional<QString> list; // none: the fetch fails
        // Decides two things below: how the history marks the entry, and whether a page is pushed
        // or the address played.
        bool opensList;
    };
    for (const Case& c :
         {Case{"one channel", kOneChannel, false}, Case{"two channels", kTwoChannels, true},
          Case{"fetch fails", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store and fake. The history, pushes and counters then start
        // empty, which the exact sizes checked below rely on.
        TemporaryPreferences own;
        FakeNetworkScreens screens;
        // An address left out of the map makes the fake's fetch fail.
        if (c.list) {
            screens.lists.insert(QUrl(kList), *c.list);
        }
        auto typedEntry = typed(kList);
        // A header typed with the address has to reach both the history and the item that is
        // played.
        typedEntry.headers.insert(u"User-Agent"_qs, u"VLC"_qs);
        screens.typedUrl = typedEntry;
        const auto tab = makeTab();
        runTask(tab->runPromptUrl());

        EXPECT_EQ(screens.listFetches, 1);
        // One counter holds how often the spinner was shown, the other how many are still open.
        // One and zero together mean it opened and closed again, also after a failed fetch.
        EXPECT_EQ(screens.progressShown, 1);
        EXPECT_EQ(screens.progressOpen, 0) << "the spinner must close";
        const QList<StreamEntry> history = StreamHistoryStore::entries();
        ASSERT_EQ(history.size(), 1);
        // The mark decides what a later tap does. A list with a single channel is stored as a
        // plain stream, so it plays again and does not open a channel page.
        EXPECT_EQ(history[0].isList, c.opensList);
        EXPECT_EQ(history[0].headers.value(u"User-Agent"_qs), u"VLC"_qs);
        if (c.opensList) {
            ASSERT_EQ(screens.pushes.size(), 1);
            EXPECT_EQ(screens.pushes[0].page, NetworkTabState::channelsPage);
            const auto route =
                screens.pushes[0].properties.value(u"route"_qs).value<ChannelListRoute>();
            // The channels already fetched travel with the route, so the page has no need to load
            // the list a second time.
            ASSERT_TRUE(route.channels.has_value());
            EXPECT_EQ(route.channels->size(), 2);
            EXPECT_TRUE(screens.played.isEmpty());
        } else {
            // The address itself plays, not the one channel's.
            ASSERT_EQ(screens.played.size(), 1);
            ASSERT_EQ(screens.played[0].items.size(), 1);
            EXPECT_EQ(screens.played[0].items[0].uri(), QUrl(kList));
            EXPECT_EQ(screens.played[0].items[0].headers().value(u"User-Agent"_qs), u"VLC"_qs);
            EXPECT_TRUE(screens.pushes.isEmpty());
        }
    }
}

TEST_F(NetworkTabStateTest, AStreamThatIsNoListIsNotFetched) {
    // An rtsp address goes straight to the player, with neither fetch nor spinner, and still lands
    // in the history.
    fake.typedUrl = typed(u"rtsp://127.0.0.1:9/cam"_qs);
    const auto tab = makeTab();
    runTask(tab->runPromptUrl());
    EXPECT_EQ(fake.listFetches, 0);
    EXPECT_EQ(fake.progressShown, 0);
    ASSERT_EQ(fake.played.size(), 1);
    EXPECT_EQ(streamUrls(*tab), QStringList{u"rtsp://127.0.0.1:9/cam"_qs});
}

TEST_F(NetworkTabStateTest, AHistoryEntryWithASchemeThePlayerMustNotOpenIsRefused) {
    // A restored backup can put anything into the history.
    runTask(StreamHistoryStore::restore({typed(u"file:///etc/passwd"_qs)}));
    const auto tab = makeTab();
    // Restoring does not filter by scheme: the row is listed as it came, so the refusal has to
    // happen when it is played.
    ASSERT_EQ(streamUrls(*tab), QStringList{u"file:///etc/passwd"_qs});
    runTask(tab->runPlay(StreamHistoryStore::entries().first(), false));
    EXPECT_TRUE(fake.played.isEmpty());
    EXPECT_EQ(Snackbars::instance().last(), AppStrings::current().couldntPlayLink());
}

TEST_F(NetworkTabStateTest, AListEntryOfTheHistoryOpensTheChannelsWhichFetchThemselves) {
    addHistory(kList, {.playlist = true});
    const auto tab = makeTab();
    // Only the address is passed in; the list mark stored with the history entry is what sends it
    // to the channel page.
    tab->playStream(kList);
    ASSERT_TRUE(waitUntil([&] { return fake.pushes.size() == 1; }));
    const auto route = fake.pushes[0].properties.value(u"route"_qs).value<ChannelListRoute>();
    EXPECT_EQ(route.url, QUrl(kList));
    // A route without channels leaves the loading to the page. The tab itself fetches nothing,
    // unlike after a typed address.
    EXPECT_FALSE(route.channels.has_value());
    EXPECT_EQ(fake.listFetches, 0);
}

// ---- the history's actions ----

TEST_F(NetworkTabStateTest, ClearAllIsOfferedOnlyWithAnUnpinnedEntryAndUndoBringsThemBack) {
    addHistory(u"http://127.0.0.1:9/a.mp4"_qs);
    addHistory(u"http://127.0.0.1:9/b.mp4"_qs);
    // With a pinned and b not, clearing has one entry to remove and one to keep.
    runTask(StreamHistoryStore::setPinned(u"http://127.0.0.1:9/a.mp4"_qs, true));
    const auto tab = makeTab();
    EXPECT_TRUE(tab->canClear());

    runTask(tab->runClear());
    ASSERT_TRUE(waitUntil([&] { return tab->streams().size() == 1; }));
    EXPECT_EQ(streamUrls(*tab), QStringList{u"http://127.0.0.1:9/a.mp4"_qs});
    EXPECT_FALSE(tab->canClear()) << "only pinned entries are left";
    EXPECT_EQ(Snackbars::instance().text(), AppStrings::current().recentStreamsCleared());
    EXPECT_TRUE(Snackbars::instance().lasting());

    // Stands for a tap on the snackbar's action, here the undo. The entry comes back through the
    // store, so the rows follow a little later.
    Snackbars::instance().takeAction();
    ASSERT_TRUE(waitUntil([&] { return tab->streams().size() == 2; }));
    EXPECT_TRUE(tab->canClear());
}

TEST_F(NetworkTabStateTest, ARemovedRowGoesAtOnceAndUndoRestoresTheListAsItWas) {
    addHistory(u"http://127.0.0.1:9/a.mp4"_qs);
    addHistory(u"http://127.0.0.1:9/b.mp4"_qs);
    const auto tab = makeTab();
    // Compared as a whole after the undo, so the row must return to its old place and not just
    // reappear.
    const QStringList before = streamUrls(*tab);

    QStringList shownFirst;
    QObject::connect(tab.get(), &NetworkTabState::streamsChanged, tab.get(), [&] {
        // Only the first change is kept. A later signal, after the store has written, would hide
        // whether the row had gone before that.
        if (shownFirst.isEmpty()) {
            shownFirst = streamUrls(*tab);
        }
    });
    // The call runs up to its first suspension before it returns, so the signal has already been
    // seen by the next check. The task is kept because the rest of the removal still has to be run
    // to its end.
    auto removal = tab->runRemove(u"http://127.0.0.1:9/b.mp4"_qs);
    // Before the store has written, the row is gone.
    EXPECT_EQ(shownFirst, QStringList{u"http://127.0.0.1:9/a.mp4"_qs});
    runTask(std::move(removal));
    EXPECT_EQ(Snackbars::instance().text(), AppStrings::current().removedFromList());

    Snackbars::instance().takeAction();
    ASSERT_TRUE(waitUntil([&] { return streamUrls(*tab) == before; }));
}

TEST_F(NetworkTabStateTest, TheMenuOffersDownloadOnlyForMediaFilesThatAreNoList) {
    addHistory(u"http://127.0.0.1:9/film.mkv"_qs);
    addHistory(u"http://127.0.0.1:9/live"_qs);
    addHistory(kList, {.playlist = true});
    const auto tab = makeTab();
    const auto actions = [&](const QString& url) {
        // With no action scripted the menu closes without a choice, so the call only records the
        // rows it offered.
        fake.streamAction.reset();
        runTask(tab->runStreamMenu(url));
        QStringList names;
        for (const QVariant& row : fake.lastMenuRows) {
            names.append(row.toMap().value(u"action"_qs).toString());
        }
        return names;
    };
    // The whole list is compared here, order included; the other two addresses are only checked
    // for the missing download.
    EXPECT_EQ(actions(u"http://127.0.0.1:9/film.mkv"_qs),
              (QStringList{u"play"_qs, u"rename"_qs, u"pin"_qs, u"copy"_qs, u"download"_qs,
                           u"share"_qs, u"remove"_qs}));
    EXPECT_FALSE(actions(u"http://127.0.0.1:9/live"_qs).contains(u"download"_qs));
    EXPECT_FALSE(actions(kList).contains(u"download"_qs));
}

TEST_F(NetworkTabStateTest, ADownloadFromTheMenuSaysWhetherItStarted) {
    // The file name joins the entry's own name with the extension of the address: "My film" and
    // film.mkv give "My film.mkv".
    addHistory(u"http://127.0.0.1:9/film.mkv"_qs, {.name = u"My film"_qs});
    const auto tab = makeTab();
    fake.streamAction = u"download"_qs;
    for (const bool starts : {false, true}) {
        fake.downloadStarts = starts;
        runTask(tab->runStreamMenu(u"http://127.0.0.1:9/film.mkv"_qs));
        EXPECT_EQ(Snackbars::instance().last(),
                  starts ? AppStrings::current().downloadStarted(u"My film.mkv"_qs)
                         : AppStrings::current().couldntStartDownload());
    }
    // Both attempts reach the download service, the refused one too; only the message differs.
    ASSERT_EQ(fake.downloads.size(), 2);
    EXPECT_EQ(fake.downloads[0].name, u"My film.mkv"_qs);
}

TEST_F(NetworkTabStateTest, RenamePinAndCopyGoThroughTheStore) {
    addHistory(u"http://127.0.0.1:9/film.mkv"_qs);
    const auto tab = makeTab();
    fake.streamAction = u"rename"_qs;
    // The blanks around the name are there to be trimmed before it is stored.
    fake.renameText = u"  Evening news "_qs;
    runTask(tab->runStreamMenu(u"http://127.0.0.1:9/film.mkv"_qs));
    fake.streamAction = u"pin"_qs;
    runTask(tab->runStreamMenu(u"http://127.0.0.1:9/film.mkv"_qs));
    // The tab's rows may follow the store with a delay. The rename ran to its end before the pin,
    // so once the pin shows, the new title must show as well.
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = tab->streams();
        return !rows.isEmpty() && rows[0].toMap().value(u"pinned"_qs).toBool();
    }));
    EXPECT_EQ(tab->streams()[0].toMap().value(u"title"_qs).toString(), u"Evening news"_qs);

    fake.streamAction = u"copy"_qs;
    runTask(tab->runStreamMenu(u"http://127.0.0.1:9/film.mkv"_qs));
    // A rename changes the title only; what is copied is still the stream's address.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"http://127.0.0.1:9/film.mkv"_qs);
    EXPECT_EQ(Snackbars::instance().last(), AppStrings::current().linkCopied());
}

// ---- WebDAV and Wi-Fi ----

TEST_F(NetworkTabStateTest, AnAddedWebDavServerIsSavedListedAndOpened) {
    WebDavServer server;
    server.name = u"nas"_qs;
    server.url = QUrl(u"http://127.0.0.1:9/dav/"_qs);
    fake.newServer = server;
    const auto tab = makeTab();
    runTask(tab->runAddWebDav());
    ASSERT_EQ(tab->webDavServers().size(), 1);
    // The row's key is "webdav:" followed by the address, while runRemoveWebDav below takes the
    // bare address.
    EXPECT_EQ(tab->webDavServers()[0].toMap().value(u"key"_qs).toString(),
              u"webdav:http://127.0.0.1:9/dav/"_qs);
    ASSERT_EQ(fake.pushes.size(), 1);
    EXPECT_EQ(fake.pushes[0].page, NetworkTabState::webDavPage);
    EXPECT_EQ(fake.pushes[0].properties.value(u"route"_qs).value<WebDavBrowseRoute>().folder,
              server.url);

    runTask(tab->runRemoveWebDav(u"http://127.0.0.1:9/dav/"_qs));
    EXPECT_TRUE(tab->webDavServers().isEmpty());
}

TEST_F(NetworkTabStateTest, AServerThatCannotBeSavedSaysSoAndOpensNothing) {
    WebDavServer server;
    server.name = u"nas"_qs;
    server.url = QUrl(u"http://127.0.0.1:9/dav/"_qs);
    fake.newServer = server;
    fake.webDavAddFails = true;
    const auto tab = makeTab();
    runTask(tab->runAddWebDav());
    // Saving comes before opening: when it fails, no page may be pushed for a server that is not
    // stored.
    EXPECT_TRUE(fake.pushes.isEmpty());
    EXPECT_EQ(Snackbars::instance().last(), AppStrings::current().couldntSaveServer());
}

TEST_F(NetworkTabStateTest, TheLibraryReloadsOnlyWhenTheWifiTransferReceivedFiles) {
    const auto tab = makeTab();
    QSignalSpy reloads(tab.get(), &NetworkTabState::libraryChanged);
    // Scripts what the pushed page returns when it closes; false stands for a transfer that
    // received nothing.
    fake.pageResult = false;
    runTask(tab->runOpenWifiTransfer());
    EXPECT_EQ(reloads.count(), 0);
    fake.pageResult = true;
    runTask(tab->runOpenWifiTransfer());
    // The spy counts over both visits, so one signal in total means the first visit sent none.
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(fake.pushes.last().page, u"WifiTransferScreen"_qs);
}

// ---- the URL dialog ----

TEST(StreamUrlDialogStateTest, TypedAddressesAndHeaders) {
    struct Case {
        const char* name;
        QString typed;
        QString url; // empty: refused
    };
    for (const Case& c : {
             Case{"bare host gets https", u"example.com/live.m3u8"_qs,
                  u"https://example.com/live.m3u8"_qs},
             Case{"trimmed", u"  http://a.example/x  "_qs, u"http://a.example/x"_qs},
             Case{"spaces and no scheme", u"my stream.tv"_qs, QString()},
             Case{"rtmps", u"rtmps://a.example/app"_qs, u"rtmps://a.example/app"_qs},
             Case{"mms", u"MMS://a.example/s"_qs, u"mms://a.example/s"_qs},
             Case{"file", u"file:///etc/passwd"_qs, QString()},
             Case{"no dot", u"localhost/x"_qs, QString()},
         }) {
        SCOPED_TRACE(c.name);
        StreamUrlDialogState dialog;
        const QVariantMap answer = dialog.submit(c.typed, QString(), QString());
        // A refusal has two signs that belong together, an empty answer and an error text.
        if (c.url.isEmpty()) {
            EXPECT_TRUE(answer.isEmpty());
            EXPECT_EQ(dialog.errorText(), AppStrings::current().invalidStreamUrl());
        } else {
            EXPECT_EQ(answer.value(u"url"_qs).toString(), c.url);
            EXPECT_TRUE(dialog.errorText().isEmpty());
            EXPECT_TRUE(answer.value(u"headers"_qs).toMap().isEmpty())
                << "empty fields add no headers";
        }
    }
    StreamUrlDialogState dialog;
    const QVariantMap headers =
        dialog.submit(u"http://a.example/x"_qs, u" VLC/3 "_qs, u""_qs).value(u"headers"_qs).toMap();
    // Equality with a map of one entry checks two rules at once: " VLC/3 " is trimmed, and the
    // empty last field adds no header.
    EXPECT_EQ(headers, (QVariantMap{{u"User-Agent"_qs, u"VLC/3"_qs}}));
}

TEST(StreamUrlDialogStateTest, PasteTakesTheFirstPlayableAddressElseTheTrimmedText) {
    StreamUrlDialogState dialog;
    // Raises an error first, so that paste() can be seen to clear it.
    dialog.submit(u"nonsense here"_qs, QString(), QString());
    ASSERT_FALSE(dialog.errorText().isEmpty());
    QGuiApplication::clipboard()->setText(
        u"watch ftp://x.example/a then HTTP://b.example/live now"_qs);
    // The ftp address comes first in the text but cannot be played, so the second one is taken,
    // with its scheme in lower case.
    EXPECT_EQ(dialog.paste(), u"http://b.example/live"_qs);
    EXPECT_TRUE(dialog.errorText().isEmpty());
    QGuiApplication::clipboard()->setText(u"  just words  "_qs);
    EXPECT_EQ(dialog.paste(), u"just words"_qs);
    QGuiApplication::clipboard()->setText(u"   "_qs);
    EXPECT_EQ(dialog.paste(), QString());
}

} // namespace
