// The DLNA browse page's state over a scripted content directory that pages by 100.

#include "fake_network_screens.h"

#include "app/l10n/app_strings.h"
#include "app/look/snackbars.h"
#include "app/network/dlna_browse_screen_state.h"
#include "app/network/network_routes.h"
#include "app/network/upnp_exception.h"

#include "support/run_task.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>

using testing_support::FakeNetworkScreens;
using testing_support::Gate;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// The title doubles as the id and as the tail of the url, so two items with one title in a folder
// would share both.
DlnaEntry item(const QString& title, const QString& mime = u"video/mp4"_qs) {
    DlnaEntry entry;
    entry.id = title;
    entry.title = title;
    entry.url = QUrl(u"http://127.0.0.1:9/media/"_qs + title);
    entry.mimeType = mime;
    return entry;
}

// The id gets a "c-" prefix so that it differs from the title, which lets a test tell which of the
// two a pushed route carries.
DlnaEntry container(const QString& title) {
    DlnaEntry entry;
    entry.id = u"c-"_qs + title;
    entry.title = title;
    entry.isContainer = true;
    return entry;
}

QList<DlnaEntry> numbered(int count) {
    QList<DlnaEntry> entries;
    for (int i = 0; i < count; ++i) {
        // Zero padding to four digits keeps the names in numeric order and makes "clip 00" match
        // exactly Clip 0000 to Clip 0099.
        entries.append(item(u"Clip %1"_qs.arg(i, 4, 10, QLatin1Char('0'))));
    }
    return entries;
}

QStringList titles(const QList<DlnaEntry>& entries) {
    QStringList names;
    for (const DlnaEntry& entry : entries) {
        names.append(entry.title);
    }
    return names;
}

// A content directory over a list of entries: pages of 100, gates and failures by start index.
struct Folder {
    QList<DlnaEntry> entries;
    std::map<qint64, std::shared_ptr<Gate>> gates;
    QSet<qint64> failing;
    // Start indexes in the order they were requested, including requests that then wait at a gate
    // or fail.
    QList<qint64> asked;

    // The request is recorded before the wait, so a test can see a page that is still in flight.
    // The entries are read after the wait, so a change made to the folder meanwhile shows in the
    // answer. The coroutine keeps a bare pointer, so the Folder must outlive it.
    static QCoro::Task<DlnaPage> page(Folder* self, qint64 start) {
        self->asked.append(start);
        if (const auto gate = self->gates.find(start); gate != self->gates.end()) {
            co_await gate->second->wait();
        }
        if (self->failing.contains(start)) {
            throw UpnpException(u"HTTP 500"_qs);
        }
        DlnaPage answer;
        // mid() stops at the end of the list: with 250 entries, start 200 gives 50 of them,
        // nextStart 250 and hasMore false.
        answer.entries = self->entries.mid(start, 100);
        answer.nextStart = start + answer.entries.size();
        answer.hasMore = answer.nextStart < self->entries.size();
        co_return answer;
    }
};

class DlnaBrowseScreenStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Device and object id are ignored, so any container browsed here answers with the same
        // folder.
        fake.browse = [this](UpnpDevice, QString, qint64 start) {
            return Folder::page(&folder, start);
        };
    }

    // A state at the server's root with its first page read.
    std::unique_ptr<DlnaBrowseScreenState> open() {
        auto state = std::make_unique<DlnaBrowseScreenState>();
        UpnpDevice device;
        device.name = u"NAS"_qs;
        device.udn = u"uuid:nas"_qs;
        state->setRoute(QVariant::fromValue(DlnaBrowseRoute{device, u"0"_qs, u"NAS"_qs}));
        // Setting the route starts the first load, which needs the event loop to finish. EXPECT is
        // used because ASSERT returns without a value and cannot compile in a function that
        // returns one.
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }));
        return state;
    }

    FakeNetworkScreens fake;
    Folder folder;
};

TEST_F(DlnaBrowseScreenStateTest, AFolderOf250IsReadAPageAtATimeUntilItsEnd) {
    folder.entries = numbered(250);
    const auto state = open();
    EXPECT_EQ(state->entries().size(), 100);
    EXPECT_TRUE(state->hasMore());
    runTask(state->runLoadMore());
    EXPECT_EQ(state->entries().size(), 200);
    EXPECT_TRUE(state->hasMore());
    runTask(state->runLoadMore());
    EXPECT_EQ(state->entries().size(), 250);
    EXPECT_FALSE(state->hasMore()) << "the end ring goes after the last page";
    // With hasMore false this call must not reach the server, so the recorded starts still end at
    // 200.
    runTask(state->runLoadMore());
    EXPECT_EQ(folder.asked, (QList<qint64>{0, 100, 200}));
}

TEST_F(DlnaBrowseScreenStateTest, ASearchOrANameSortReadsEveryPageUpTo2000) {
    for (const bool bySort : {false, true}) {
        SCOPED_TRACE(bySort ? "name sort" : "query");
        folder.entries = numbered(2550);
        // The folder is shared by both rounds of the loop, so the first round's requests have to
        // go before the second is counted.
        folder.asked.clear();
        const auto state = open();
        if (bySort) {
            state->setSort(DlnaBrowseScreenState::NameZA);
        } else {
            // The outer spaces must be trimmed and the case ignored for this to match the Clip
            // titles.
            state->setQuery(u"  clip 00 "_qs);
        }
        // The remaining pages are read in the background. hasMore turns false at the limit of 2000
        // although the folder holds 550 more entries, and 20 pages of 100 get there.
        ASSERT_TRUE(waitUntil([&] { return !state->hasMore(); }));
        // The page that reaches 2000 is the last one read.
        EXPECT_EQ(state->entries().size(), 2000);
        EXPECT_EQ(folder.asked.size(), 20);
        if (!bySort) {
            EXPECT_EQ(state->query(), u"clip 00"_qs);
            EXPECT_EQ(state->visible().size(), 100) << "Clip 0000 to Clip 0099";
        }
    }
}

TEST_F(DlnaBrowseScreenStateTest, ClearingTheQueryStopsAfterThePageInFlight) {
    folder.entries = numbered(500);
    const auto gate = std::make_shared<Gate>();
    // The gate stands at the second page, so open() still completes with the first one.
    folder.gates[100] = gate;
    const auto state = open();
    state->setQuery(u"clip"_qs);
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 1; }));
    // The request for start 100 is already out. Its page is still added, which makes 200 entries,
    // but without a query nothing asks for start 200.
    state->setQuery(QString());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return state->entries().size() == 200; }));
    // Gives a wrongly continued read the chance to record its request before the list of starts is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(state->hasMore());
    EXPECT_EQ(folder.asked, (QList<qint64>{0, 100}));
}

TEST_F(DlnaBrowseScreenStateTest, FoldersStayFirstInBothNameSorts) {
    // The mixed case matters: by character code "Zeta" would come before "alpha", so the expected
    // A to Z order holds only if case is ignored. Z to A reverses folders and files separately,
    // and without a sort the server's order stays.
    folder.entries = {item(u"b clip"_qs), container(u"Zeta"_qs), item(u"A clip"_qs),
                      container(u"alpha"_qs)};
    const auto state = open();
    EXPECT_EQ(titles(state->visible()),
              (QStringList{u"b clip"_qs, u"Zeta"_qs, u"A clip"_qs, u"alpha"_qs}));
    state->setSort(DlnaBrowseScreenState::NameAZ);
    EXPECT_EQ(titles(state->visible()),
              (QStringList{u"alpha"_qs, u"Zeta"_qs, u"A clip"_qs, u"b clip"_qs}));
    state->setSort(DlnaBrowseScreenState::NameZA);
    EXPECT_EQ(titles(state->visible()),
              (QStringList{u"Zeta"_qs, u"alpha"_qs, u"b clip"_qs, u"A clip"_qs}));
}

TEST_F(DlnaBrowseScreenStateTest, TappingWhileSearchingPlaysOnlyTheMatchesFromTheTappedOne) {
    folder.entries = {item(u"Song one"_qs, u"audio/mpeg"_qs), container(u"Songs"_qs),
                      item(u"Film"_qs), item(u"Song two"_qs, u"audio/mpeg"_qs)};
    const auto state = open();
    state->setQuery(u"song"_qs);
    ASSERT_EQ(titles(state->visible()), (QStringList{u"Song one"_qs, u"Songs"_qs, u"Song two"_qs}));
    // The argument is a row among the visible entries. Row 2 is "Song two", but the folder at row
    // 1 is not playable and drops out of the played list, so the index handed to the player is 1.
    runTask(state->runOpen(2));
    ASSERT_EQ(fake.played.size(), 1);
    const auto& played = fake.played[0];
    ASSERT_EQ(played.items.size(), 2);
    EXPECT_EQ(played.index, 1);
    EXPECT_EQ(played.items[1].title(), u"Song two"_qs);
    EXPECT_TRUE(played.items[1].isAudio());
    EXPECT_TRUE(played.items[1].headers().isEmpty());

    // The same call on a folder row pushes a new browse page instead, with the folder's id and
    // title in the route property.
    runTask(state->runOpen(1));
    ASSERT_EQ(fake.pushes.size(), 1);
    const auto route = fake.pushes[0].properties.value(u"route"_qs).value<DlnaBrowseRoute>();
    EXPECT_EQ(route.objectId, u"c-Songs"_qs);
    EXPECT_EQ(route.title, u"Songs"_qs);
}

TEST_F(DlnaBrowseScreenStateTest,
       AFailingLaterPageEndsTheListQuietlyAndAFailingRefreshShowsTheError) {
    folder.entries = numbered(250);
    folder.failing.insert(100);
    const auto state = open();
    runTask(state->runLoadMore());
    EXPECT_FALSE(state->hasMore());
    EXPECT_FALSE(state->failed());
    EXPECT_EQ(state->entries().size(), 100);

    // Page 0 is the one a refresh starts with. Its failure is shown and empties the rows, whereas
    // the failing page 100 above kept the first 100 entries.
    folder.failing.insert(0);
    runTask(state->runLoad());
    EXPECT_TRUE(state->failed());
    EXPECT_TRUE(state->rows().isEmpty()) << "the error replaces the old list";
}

TEST_F(DlnaBrowseScreenStateTest, ANewerLoadDropsThePagesOfAnOlderOne) {
    folder.entries = numbered(250);
    const auto state = open();
    const auto gate = std::make_shared<Gate>();
    folder.gates[100] = gate;
    // loadMore() returns at once, which leaves the older read parked at the gate while runLoad()
    // below runs to its end. Start 0 has no gate.
    state->loadMore();
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 1; }));
    folder.entries = numbered(3);
    runTask(state->runLoad());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 0; }));
    // Lets the released older read finish, so that anything it applied would show in the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(state->entries().size(), 3);
    EXPECT_FALSE(state->hasMore());
}

TEST_F(DlnaBrowseScreenStateTest, LeavingDuringALoadAppliesNothing) {
    folder.entries = numbered(10);
    const auto gate = std::make_shared<Gate>();
    folder.gates[0] = gate;
    auto state = std::make_unique<DlnaBrowseScreenState>();
    // open() cannot be used here, since it waits for the loading to end and the gate holds the
    // first page.
    state->setRoute(QVariant::fromValue(DlnaBrowseRoute{UpnpDevice{}, u"0"_qs, u"NAS"_qs}));
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 1; }));
    // The state is destroyed while its request waits. Once the gate opens, the resumed load must
    // not touch it, and no state is left to check afterwards.
    state.reset();
    gate->open();
    EXPECT_TRUE(waitUntil([&] { return gate->waiting() == 0; }));
    QCoreApplication::processEvents();
}

TEST_F(DlnaBrowseScreenStateTest, RowsShowTimeAndSizeAndOfferDownloadsOfMediaFiles) {
    DlnaEntry clip = item(u"Clip"_qs);
    // 3,725,000 ms are 3725 s, or 1 h 2 min 5 s, shown as 1:02:05. The 2048 bytes below become 2.0
    // KB.
    clip.duration = std::chrono::milliseconds(3'725'000);
    clip.size = 2048;
    clip.art = QUrl(u"file:///etc/passwd"_qs);
    DlnaEntry live = item(u"Live"_qs);
    // The type stays video/mp4, so it is the rtsp scheme that makes this row not downloadable.
    live.url = QUrl(u"rtsp://127.0.0.1:9/live"_qs);
    folder.entries = {clip, live, container(u"Box"_qs)};
    const auto state = open();
    const QVariantList rows = state->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(state->rowCount(), 3);
    EXPECT_EQ(state->rowModel()->rows(), rows) << "the view's model holds the same rows";
    EXPECT_EQ(rows[0].toMap().value(u"subtitle"_qs).toString(), u"1:02:05 · 2.0 KB"_qs);
    EXPECT_EQ(rows[0].toMap().value(u"art"_qs).toString(), QString()) << "art is http(s) only";
    EXPECT_TRUE(rows[0].toMap().value(u"downloadable"_qs).toBool());
    EXPECT_FALSE(rows[1].toMap().value(u"downloadable"_qs).toBool());
    EXPECT_FALSE(rows[2].toMap().value(u"downloadable"_qs).toBool());

    fake.downloadStarts = true;
    runTask(state->runDownload(0));
    ASSERT_EQ(fake.downloads.size(), 1);
    // The extension is in neither the title nor the url, which leaves the video/mp4 type as its
    // source.
    EXPECT_EQ(fake.downloads[0].name, u"Clip.mp4"_qs);
    EXPECT_EQ(Snackbars::instance().last(), AppStrings::current().downloadStarted(u"Clip.mp4"_qs));
}

} // namespace
