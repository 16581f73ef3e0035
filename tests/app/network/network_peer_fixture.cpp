/*
 * Supplies the peer tests with a player that only records, and with servers that have known
 * content. A test installs the services from recordingPlays(), drives a screen, then reads the
 * Played it passed in; statusOf() can send a recorded item's request for real. The server classes
 * do their setup in the constructor, and an Apache failure is kept for the caller to check rather
 * than thrown.
 */
#include "network_peer_fixture.h"

#include "support/run_task.h"

#include <qcoro/qcoronetworkreply.h>

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

namespace network_test {
namespace {

// The list is taken by value so that the coroutine's frame owns it.
QCoro::Task<void> record(Played* played, QList<PlayItem> items, int index) {
    played->items = std::move(items);
    played->index = index;
    ++played->calls;
    co_return;
}

} // namespace

NetworkScreenServices recordingPlays(Played& played) {
    NetworkScreenServices services = applicationNetworkScreenServices();
    // Not a coroutine itself: it hands the pointer to record(), so nothing depends on the lambda's
    // captures after it returns.
    services.play = [&played](QObject*, QList<PlayItem> items, int index) {
        return record(&played, std::move(items), index);
    };
    return services;
}

int statusOf(const PlayItem& item) {
    QNetworkAccessManager network;
    QNetworkRequest request(*item.uri());
    for (auto it = item.headers().cbegin(); it != item.headers().cend(); ++it) {
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    QNetworkReply* reply = network.get(request);
    testing_support::runTask(qCoro(reply).waitForFinished(), std::chrono::seconds(20));
    // Stays 0 when no HTTP response came, so a failed connection cannot pass for a status.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

ApacheAlbum::ApacheAlbum() {
    // The saved server then keeps its default values, so callers check error() first.
    if (!m_apache.error().isEmpty()) {
        return;
    }
    const QDir dav(m_apache.davFolder());
    using testing_peers::ApacheDav;
    ApacheDav::writeFile(dav.filePath(QStringLiteral("Album/01 one.mp3")), QByteArray(2000, 'a'));
    ApacheDav::writeFile(dav.filePath(QStringLiteral("Album/02 two.mp3")), QByteArray(2000, 'b'));
    ApacheDav::writeFile(dav.filePath(QStringLiteral("Album/clip.mp4")), QByteArray(2000, 'c'));
    ApacheDav::writeFile(dav.filePath(QStringLiteral("Album/notes.txt")), "x");
    m_server.name = QStringLiteral("Apache");
    m_server.url = m_apache.url(QStringLiteral("/dav/"));
    m_server.user = ApacheDav::user;
    m_server.pass = ApacheDav::password;
}

ChannelListServer::ChannelListServer() : m_list("#EXTM3U\n") {
    // For example, 1 is "Match 1" in Sport, 3 is "Show 3" in Sport and 4 is "Show 4" in News; each
    // "Match" number is odd, so all five are in Sport.
    for (int i = 0; i < 20; ++i) {
        m_list += "#EXTINF:-1 group-title=\"" + std::string(i % 2 ? "Sport" : "News") + "\"," +
                  (i % 4 == 1 ? "Match " : "Show ") + std::to_string(i) +
                  "\nhttp://127.0.0.1:9/" + std::to_string(i) + ".ts\n";
    }
    m_http.routes().Get("/tv.m3u", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(m_list, "audio/x-mpegurl");
    });
    m_http.start();
}

void startInTestNetwork(testing_support::UpnpPeers& peers, int songs) {
    // A failed ASSERT only returns from this function; the caller needs ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_EQ(qgetenv("VEXALUNE_TEST_NETWORK"), "1")
        << "run through tests/peers/in_test_network.sh, never on a real network";
    const QString failure = peers.start(songs);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
}

} // namespace network_test
