// The WebDAV folder page and the channel list over the real clients: Apache mod_dav on loopback
// for WebDAV, our own HTTP server on loopback for an IPTV list. Only the player is scripted.

#include "httplib_server.h"

#include "app/network/channel_list_screen_state.h"
#include "app/network/network_routes.h"
#include "app/network/network_screen_services.h"
#include "app/network/web_dav_browse_screen_state.h"
#include "peers/apache_dav.h"

#include "support/run_task.h"

#include <qcoro/qcoronetworkreply.h>

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using testing_peers::ApacheDav;
using testing_support::runTask;
using testing_support::waitUntil;

struct Played {
    QList<PlayItem> items;
    int index = -1;
};

QCoro::Task<void> record(Played* played, QList<PlayItem> items, int index) {
    played->items = std::move(items);
    played->index = index;
    co_return;
}

// The HTTP status of a GET of the item's address with the item's own headers, as a player sends.
int statusOf(const PlayItem& item) {
    QNetworkAccessManager network;
    QNetworkRequest request(*item.uri());
    for (auto it = item.headers().cbegin(); it != item.headers().cend(); ++it) {
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    QNetworkReply* reply = network.get(request);
    runTask(qCoro(reply).waitForFinished(), std::chrono::seconds(20));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

class NetworkScreensPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkScreenServices services = applicationNetworkScreenServices();
        services.play = [this](QObject*, QList<PlayItem> items, int index) {
            return record(&played, std::move(items), index);
        };
        setNetworkScreenServicesForTesting(services);
    }
    void TearDown() override { setNetworkScreenServicesForTesting(std::nullopt); }

    Played played;
};

TEST_F(NetworkScreensPeerTest, AWebDavSongPlaysWithTheLoginThatApacheAccepts) {
    ApacheDav apache;
    ASSERT_TRUE(apache.error().isEmpty()) << apache.error().toStdString();
    const QDir dav(apache.davFolder());
    ApacheDav::writeFile(dav.filePath(u"Album/01 one.mp3"_s), QByteArray(2000, 'a'));
    ApacheDav::writeFile(dav.filePath(u"Album/02 two.mp3"_s), QByteArray(2000, 'b'));
    ApacheDav::writeFile(dav.filePath(u"Album/clip.mp4"_s), QByteArray(2000, 'c'));
    ApacheDav::writeFile(dav.filePath(u"Album/notes.txt"_s), "x");

    WebDavServer server;
    server.name = u"Apache"_s;
    server.url = apache.url(u"/dav/"_s);
    server.user = ApacheDav::user;
    server.pass = ApacheDav::password;
    WebDavBrowseScreenState state;
    state.setRoute(
        QVariant::fromValue(WebDavBrowseRoute{server, apache.url(u"/dav/Album/"_s), u"Album"_s}));
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(state.errorText().isEmpty()) << state.errorText().toStdString();
    ASSERT_EQ(state.entries().size(), 4);

    runTask(state.runOpen(1)); // "02 two.mp3"
    ASSERT_EQ(played.items.size(), 2) << "only the songs";
    EXPECT_EQ(played.index, 1);
    EXPECT_EQ(statusOf(played.items[1]), 200);
    // Without the login the same address is refused: the header is what let it through.
    EXPECT_EQ(statusOf(PlayItem::network(*played.items[1].uri())), 401);

    WebDavServer wrong = server;
    wrong.pass = u"not it"_s;
    state.setRoute(QVariant::fromValue(WebDavBrowseRoute{wrong, wrong.url, wrong.name}));
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, std::chrono::seconds(20)));
    EXPECT_EQ(state.errorText(), u"The server refused the user name or password"_s);
    EXPECT_TRUE(state.rows().isEmpty());
}

TEST_F(NetworkScreensPeerTest, AChannelListServedOnLoopbackIsFilteredAndTheFifthShownPlays) {
    network_test::HttplibServer http;
    std::string list = "#EXTM3U\n";
    for (int i = 0; i < 20; ++i) {
        list += "#EXTINF:-1 group-title=\"" + std::string(i % 2 ? "Sport" : "News") + "\"," +
                (i % 4 == 1 ? "Match " : "Show ") + std::to_string(i) + "\nhttp://127.0.0.1:9/" +
                std::to_string(i) + ".ts\n";
    }
    http.routes().Get("/tv.m3u", [&list](const httplib::Request&, httplib::Response& response) {
        response.set_content(list, "audio/x-mpegurl");
    });
    http.start();
    ChannelListScreenState state;
    state.setRoute(
        QVariant::fromValue(ChannelListRoute{u"TV"_s, http.url(u"/tv.m3u"_s), {}, std::nullopt}));
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, std::chrono::seconds(20)));
    ASSERT_FALSE(state.failed());
    EXPECT_EQ(state.channelCount(), 20);
    EXPECT_EQ(state.groups(), (QStringList{u"News"_s, u"Sport"_s}));
    state.selectGroup(u"Sport"_s);
    state.setQuery(u"match"_s);
    // Sport: 1, 3, 5, ...; "Match": 1, 5, 9, 13, 17.
    ASSERT_EQ(state.rows()->rowCount(), 5);
    runTask(state.runPlay(4));
    ASSERT_EQ(played.items.size(), 5);
    EXPECT_EQ(played.index, 4);
    EXPECT_EQ(played.items[4].title(), u"Match 17"_s);
    EXPECT_EQ(http.requests(), 1);
}

} // namespace
