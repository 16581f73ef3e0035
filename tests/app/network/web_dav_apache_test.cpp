// The WebDAV client and the list fetch against a real Apache httpd with mod_dav on loopback.

#include "app/network/m3u.h"
#include "app/network/m3u_exception.h"
#include "app/network/web_dav.h"

#include "peers/apache_dav.h"

#include "support/run_task.h"
#include "support/unprivileged_rerun.h"

#include <qcoro/qcoronetworkreply.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

using testing_peers::ApacheDav;
using testing_support::runTask;

// "name | path | dir or file | size or -" per entry.
QStringList describe(const QList<WebDavEntry>& entries) {
    // The name is shown as decoded and the path as still encoded, so a mistake in either shows up.
    // A folder has no size and prints "-", while an empty file prints 0.
    QStringList lines;
    for (const WebDavEntry& entry : entries) {
        lines.append(QStringList{entry.name, entry.uri.path(QUrl::FullyEncoded),
                                 entry.isDir ? QStringLiteral("dir") : QStringLiteral("file"),
                                 entry.size ? QString::number(*entry.size) : QStringLiteral("-")}
                         .join(QStringLiteral(" | ")));
    }
    return lines;
}

// Folds success and failure into one string, so a test can compare either with a single check. An
// empty folder gives an empty string, which no error may be mistaken for. Any other exception
// passes through and fails the test.
QString outcome(QCoro::Task<QList<WebDavEntry>> task) {
    try {
        return describe(runTask(std::move(task), std::chrono::seconds(20))).join(u'\n');
    } catch (const WebDavException& error) {
        return webDavErrorName(error.error());
    }
}

// A name full of characters with a meaning in addresses. The %20 is part of the name and must not
// turn into a space, and an unescaped # or ? would cut the path short.
const char* const kOddName = "100% a%20b #1?.mp3";

class WebDavApacheTest : public ::testing::Test {
protected:
    // A failed ASSERT in here keeps the test body from running, so no test talks to a server that
    // did not start.
    void SetUp() override {
        ASSERT_TRUE(m_apache.error().isEmpty()) << m_apache.error().toStdString();
        const QDir dav(m_apache.davFolder());
        // The first letters mix capitals and small letters, so that the order of the listing shows
        // whether case is ignored.
        ApacheDav::writeFile(dav.filePath(QStringLiteral("A-file.mp4")), QByteArray(1000, 'v'));
        ApacheDav::writeFile(dav.filePath(QStringLiteral("b-folder/x.mp3")), "x");
        ApacheDav::writeFile(dav.filePath(QStringLiteral("C-folder/y.mp3")), "y");
        ApacheDav::writeFile(dav.filePath(QStringLiteral("empty.txt")), "");
        // Twelve different bytes: a byte range taken from this file can be recognised by its
        // content.
        ApacheDav::writeFile(dav.filePath(QStringLiteral("odd/") + QString::fromUtf8(kOddName)),
                             "0123456789ab");
        dav.mkpath(QStringLiteral("odd/Season 1"));
    }

    // Gives the right login unless a test passes another password.
    WebDavServer server(const QString& pass = ApacheDav::password) const {
        WebDavServer value;
        value.name = QStringLiteral("Apache");
        value.url = m_apache.url(QStringLiteral("/dav/"));
        value.user = ApacheDav::user;
        value.pass = pass;
        return value;
    }

    // GoogleTest builds a new fixture for each test, so each has its own server and no test sees
    // files that another one wrote.
    ApacheDav m_apache;
};

TEST_F(WebDavApacheTest, ListsFoldersFirstWithFileSizes) {
    // Within the folders and within the files, case is ignored: by byte value C-folder would come
    // before b-folder. The folder that was asked for is itself part of a PROPFIND answer of depth
    // one, but must not be listed.
    EXPECT_EQ(outcome(WebDav::list(server(), m_apache.url(QStringLiteral("/dav/")))),
              QStringList({QStringLiteral("b-folder | /dav/b-folder/ | dir | -"),
                           QStringLiteral("C-folder | /dav/C-folder/ | dir | -"),
                           QStringLiteral("odd | /dav/odd/ | dir | -"),
                           QStringLiteral("A-file.mp4 | /dav/A-file.mp4 | file | 1000"),
                           QStringLiteral("empty.txt | /dav/empty.txt | file | 0")})
                  .join(u'\n'));
}

TEST_F(WebDavApacheTest, NamesAreDecodedOnceAndTheEntryPlaysWithTheLogin) {
    // The folder is asked for as /dav/od%64/; Apache lists it as /dav/odd/.
    const QList<WebDavEntry> entries =
        runTask(WebDav::list(server(), m_apache.url(QStringLiteral("/dav/od%64/"))),
                std::chrono::seconds(20));
    // Two entries, not three: the folder's own line must be recognised although it was asked for
    // under another spelling. The indexing below relies on this count.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, QStringLiteral("Season 1"));
    EXPECT_TRUE(entries[0].isDir);
    EXPECT_EQ(entries[1].name, QString::fromUtf8(kOddName));
    EXPECT_EQ(entries[1].size, 12);

    // The entry's address reaches that very file, with the server's login, byte ranges and all.
    QNetworkAccessManager client;
    QNetworkRequest request(entries[1].uri);
    // This client knows nothing of the WebDAV login, so the headers a player would be given are
    // copied over by hand.
    const WebDavServer::Headers headers = server().headers();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    // Both ends of a range are included, so 2-5 is four bytes: of 0123456789ab that is 2345.
    request.setRawHeader("Range", "bytes=2-5");
    std::unique_ptr<QNetworkReply> reply(client.get(request));
    // The reply is passed as a parameter, which is kept in the coroutine's frame. A capture would
    // live in the lambda object instead.
    runTask([](QNetworkReply* r) -> QCoro::Task<void> { co_await r; }(reply.get()));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
    EXPECT_EQ(reply->readAll(), QByteArray("2345"));

    // The subfolder's address from the listing can be listed in turn. It is empty, hence the empty
    // string; an error would give its name.
    EXPECT_EQ(outcome(WebDav::list(server(), entries[0].uri)), QString());
}

TEST_F(WebDavApacheTest, AWrongOrMissingPasswordIsUnauthorized) {
    const QUrl folder = m_apache.url(QStringLiteral("/dav/"));
    EXPECT_EQ(outcome(WebDav::list(server(QStringLiteral("wrong")), folder)),
              QStringLiteral("unauthorized"));
    // No user and no password at all, as opposed to a wrong password above. Both must end in the
    // same reason.
    WebDavServer anonymous = server(QString());
    anonymous.user.clear();
    EXPECT_EQ(outcome(WebDav::list(anonymous, folder)), QStringLiteral("unauthorized"));
}

TEST_F(WebDavApacheTest, AMissingFolderIsNotFound) {
    EXPECT_EQ(outcome(WebDav::list(server(), m_apache.url(QStringLiteral("/dav/nothing/")))),
              QStringLiteral("notFound"));
}

TEST_F(WebDavApacheTest, AFolderWithoutDavIsNotWebDav) {
    // Apache answers PROPFIND outside the DAV folder with an error page.
    EXPECT_EQ(outcome(WebDav::list(server(), m_apache.url(QStringLiteral("/lists/")))),
              QStringLiteral("notWebDav"));
}

TEST_F(WebDavApacheTest, ServesAnOrdinaryUserToo) {
    // When this returns true the body ends here, and the listing below is not checked in this
    // process.
    if (testing_support::rerunUnprivileged()) {
        return;
    }
    EXPECT_TRUE(outcome(WebDav::list(server(), m_apache.url(QStringLiteral("/dav/"))))
                    .startsWith(u"b-folder"));
}

TEST_F(WebDavApacheTest, ChannelListsComeFromTheServerWithRelativeEntriesResolved) {
    // The two entries cover both relative forms. Resolved against /lists/tv.m3u, news/live.m3u8
    // becomes /lists/news/live.m3u8, while /sport.ts starts at the server's root.
    ApacheDav::writeFile(QDir(m_apache.listsFolder()).filePath(QStringLiteral("tv.m3u")),
                         "#EXTM3U\n#EXTINF:-1 group-title=\"News\",News\nnews/live.m3u8\n"
                         "#EXTINF:-1,Sport\n/sport.ts\n");
    const QUrl list = m_apache.url(QStringLiteral("/lists/tv.m3u"));
    const QList<M3uChannel> channels =
        M3u::parse(runTask(M3u::fetch(list, {}), std::chrono::seconds(20)), list);
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[0].url, m_apache.url(QStringLiteral("/lists/news/live.m3u8")));
    EXPECT_EQ(channels[0].group, QStringLiteral("News"));
    EXPECT_EQ(channels[1].url, m_apache.url(QStringLiteral("/sport.ts")));
    try {
        // The fetch has to throw. If it returns, FAIL on the next line reports that, as the catch
        // block alone would let it pass unseen.
        runTask(M3u::fetch(m_apache.url(QStringLiteral("/lists/missing.m3u")), {}));
        FAIL() << "fetched a missing list";
    } catch (const M3uException& error) {
        EXPECT_EQ(error.toString(), QStringLiteral("M3uException: HTTP 404"));
    }
}

} // namespace
