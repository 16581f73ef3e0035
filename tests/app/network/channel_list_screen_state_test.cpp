// The channel list page's state over a scripted list fetch.

#include "fake_network_screens.h"

#include "app/network/channel_list_screen_state.h"
#include "app/network/network_routes.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

using testing_support::FakeNetworkScreens;
using testing_support::Gate;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// Both the address in the route and the key under which a test scripts the answer in fake.lists;
// the two have to match.
const QUrl kList(u"http://127.0.0.1:9/tv.m3u"_qs);

// Builds the playlist text. An empty group leaves out group-title altogether, and the stream
// addresses count up from /0.ts so that each channel has its own. Each entry carries a file: logo,
// which the logo test relies on.
QString list(const QList<std::pair<QString, QString>>& channels) {
    QString text = u"#EXTM3U\n"_qs;
    int n = 0;
    for (const auto& [name, group] : channels) {
        text += u"#EXTINF:-1"_qs;
        if (!group.isEmpty()) {
            text += u" group-title=\""_qs + group + u"\""_qs;
        }
        text += u" tvg-logo=\"file:///etc/logo.png\","_qs + name + u"\nhttp://127.0.0.1:9/"_qs +
                QString::number(n++) + u".ts\n"_qs;
    }
    return text;
}

// Names after group and search are applied, in row order; channelCount() gives the unfiltered
// number.
QStringList shownNames(ChannelListScreenState& state) {
    QStringList names;
    for (const M3uChannel& channel : state.rows()->shown()) {
        names.append(channel.name);
    }
    return names;
}

class ChannelListScreenStateTest : public ::testing::Test {
protected:
    // Returns once the first load has ended, whether it succeeded or failed, so tests can check
    // the result directly. Without given channels the state has to fetch the list.
    std::unique_ptr<ChannelListScreenState> open(std::optional<QList<M3uChannel>> given = {}) {
        auto state = std::make_unique<ChannelListScreenState>();
        state->setRoute(QVariant::fromValue(ChannelListRoute{u"TV"_qs, kList, {}, given}));
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }));
        return state;
    }
    FakeNetworkScreens fake;
};

TEST_F(ChannelListScreenStateTest, GroupsInOrderOfFirstAppearanceAndChipsOnlyFromTwo) {
    fake.lists[kList] =
        list({{u"A"_qs, u"News"_qs}, {u"B"_qs, u"Sport"_qs}, {u"C"_qs, u"News"_qs}});
    auto state = open();
    EXPECT_EQ(state->groups(), (QStringList{u"News"_qs, u"Sport"_qs}));
    // B has no group, and channels without one add no entry, so News is the only group left.
    fake.lists[kList] = list({{u"A"_qs, u"News"_qs}, {u"B"_qs, QString()}});
    runTask(state->runLoad());
    EXPECT_EQ(state->groups(), QStringList{u"News"_qs}) << "one group: the view shows no strip";
}

TEST_F(ChannelListScreenStateTest, AGroupThatVanishesOnRefreshFallsBackToAll) {
    fake.lists[kList] = list({{u"A"_qs, u"News"_qs}, {u"B"_qs, u"Sport"_qs}});
    auto state = open();
    state->selectGroup(u"Sport"_qs);
    EXPECT_EQ(shownNames(*state), QStringList{u"B"_qs});
    fake.lists[kList] = list({{u"A"_qs, u"News"_qs}, {u"C"_qs, u"Films"_qs}});
    runTask(state->runLoad());
    // An empty group means all channels. If Sport stayed selected after the refresh, no row would
    // match and the page would look empty.
    EXPECT_EQ(state->group(), QString());
    EXPECT_EQ(shownNames(*state), (QStringList{u"A"_qs, u"C"_qs}));
}

TEST_F(ChannelListScreenStateTest, TheFifthShownRowOfAGroupAndSearchPlaysTheShownListFromThere) {
    QList<std::pair<QString, QString>> channels;
    // Odd numbers are in Sport, so the group holds 1, 3, 5, 7, 9 and 11, and its row 4 is "Sport
    // 9". "Sport extra" matches the search but belongs to News, so it shows that both filters
    // apply together.
    for (int i = 0; i < 12; ++i) {
        channels.append({u"Sport %1"_qs.arg(i), i % 2 ? u"Sport"_qs : u"News"_qs});
    }
    channels.append({u"Sport extra"_qs, u"News"_qs});
    fake.lists[kList] = list(channels);
    auto state = open();
    state->selectGroup(u"Sport"_qs);
    // The spaces and capitals must not matter to the search.
    state->setQuery(u" SPORT "_qs);
    ASSERT_EQ(shownNames(*state).size(), 6);
    runTask(state->runPlay(4));
    ASSERT_EQ(fake.played.size(), 1);
    EXPECT_EQ(fake.played[0].index, 4);
    ASSERT_EQ(fake.played[0].items.size(), 6);
    EXPECT_EQ(fake.played[0].items[4].title(), u"Sport 9"_qs);
    EXPECT_FALSE(fake.played[0].items[4].isAudio());

    state->setQuery(u"nothing like it"_qs);
    EXPECT_TRUE(shownNames(*state).isEmpty());
    // All 13 channels, although the search now shows none.
    EXPECT_EQ(state->channelCount(), 13);
}

TEST_F(ChannelListScreenStateTest, ChannelsGivenUpFrontMakeNoRequestUntilARefresh) {
    M3uChannel given;
    given.name = u"Given"_qs;
    given.url = QUrl(u"http://127.0.0.1:9/g.ts"_qs);
    fake.lists[kList] = list({{u"Fetched"_qs, QString()}});
    auto state = open(QList<M3uChannel>{given});
    EXPECT_EQ(fake.listFetches, 0);
    EXPECT_EQ(shownNames(*state), QStringList{u"Given"_qs});
    runTask(state->runLoad());
    EXPECT_EQ(fake.listFetches, 1);
    EXPECT_EQ(shownNames(*state), QStringList{u"Fetched"_qs});
}

TEST_F(ChannelListScreenStateTest, AFailingFetchShowsTheErrorOnlyWhenNothingWasLoaded) {
    // No list is scripted yet, so the first fetch fails with nothing to show.
    auto state = open();
    EXPECT_TRUE(state->failed());
    fake.lists[kList] = list({{u"A"_qs, QString()}});
    runTask(state->runLoad());
    EXPECT_FALSE(state->failed());
    fake.lists.clear();
    runTask(state->runLoad());
    EXPECT_FALSE(state->failed()) << "a failing refresh keeps the list";
    EXPECT_EQ(shownNames(*state), QStringList{u"A"_qs});
}

TEST_F(ChannelListScreenStateTest, LogosFromTheListReachTheViewOnlyOverHttp) {
    fake.lists[kList] = list({{u"A"_qs, QString()}});
    auto state = open();
    const QModelIndex first = state->rows()->index(0);
    EXPECT_EQ(state->rows()->data(first, ChannelListModel::LogoRole).toString(), QString());
}

TEST_F(ChannelListScreenStateTest, OverlappingRefreshesApplyOnlyTheNewest) {
    fake.lists[kList] = list({{u"Old"_qs, QString()}});
    auto state = open();
    // The older refresh waits while the newer one completes.
    auto gate = std::make_shared<Gate>();
    // The lambda captures nothing and takes its data as parameters, which are copied into the
    // coroutine frame and so survive the suspension. The gate is passed as a raw pointer; the
    // test's shared pointer keeps it alive.
    auto slowFetch = [](Gate* g, QString text) -> QCoro::Task<QString> {
        co_await g->wait();
        co_return text;
    };
    const QString older = list({{u"Stale"_qs, QString()}});
    NetworkScreenServices& services = networkScreenServices();
    // Kept so that the newer refresh can use the normal scripted fetch again.
    const auto fastFetch = services.fetchList;
    services.fetchList = [&](QUrl, NetworkScreenServices::Headers) {
        return slowFetch(gate.get(), older);
    };
    state->load();
    // The older refresh must already be waiting at the gate before the fetch is swapped back, or
    // it would take the fast one.
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 1; }));
    services.fetchList = fastFetch;
    fake.lists[kList] = list({{u"Newest"_qs, QString()}});
    runTask(state->runLoad());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 0; }));
    // Lets the released refresh run to its end, so a stale list would have been applied before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(shownNames(*state), QStringList{u"Newest"_qs});
}

} // namespace
