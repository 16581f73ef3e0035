#include "app/network/web_dav.h"

#include "raw_http_server.h"
#include "stalled_listener.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

namespace network_test {
namespace {

using namespace std::chrono_literals;
using testing_support::runTask;

const QByteArray kListing =
    R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:">)"
    R"(<d:response><d:href>/dav/</d:href></d:response>)"
    R"(<d:response><d:href>/dav/song.mp3</d:href><d:propstat><d:prop><d:getcontentlength>5)"
    R"(</d:getcontentlength></d:prop></d:propstat></d:response></d:multistatus>)";

WebDavServer serverAt(const QUrl& url, const char* user = "alice", const char* pass = "pw") {
    WebDavServer server;
    server.name = url.host();
    server.url = url;
    server.user = QString::fromUtf8(user);
    server.pass = QString::fromUtf8(pass);
    return server;
}

// The reason of a failed listing, or "ok <count>".
std::string outcome(QCoro::Task<QList<WebDavEntry>> task) {
    try {
        return "ok " + std::to_string(runTask(std::move(task), 20s).size());
    } catch (const WebDavException& error) {
        return webDavErrorName(error.error()).toStdString();
    }
}

WebDavLimits shortLimits() {
    WebDavLimits limits;
    limits.step = 300ms;
    return limits;
}

RawHttpServer::Handler answering(int status, QByteArray body, QByteArray headers = {}) {
    return [=](const RawRequest&, QTcpSocket& socket) {
        socket.write(RawHttpServer::answer(status, body, headers));
        return true;
    };
}

TEST(WebDavFake, SendsOnePropfindOfDepthOneWithTheLogin) {
    RawHttpServer server;
    server.setHandler(answering(207, kListing));
    const QUrl folder = server.url(QStringLiteral("/dav/"));
    EXPECT_EQ(outcome(WebDav::list(serverAt(folder), folder)), "ok 1");
    ASSERT_EQ(server.requests(), 1);
    const RawRequest& seen = server.lastRequest();
    EXPECT_EQ(seen.method, "PROPFIND");
    EXPECT_EQ(seen.path, "/dav/");
    EXPECT_EQ(seen.headers.value("depth"), "1");
    EXPECT_EQ(seen.headers.value("content-type"), "application/xml; charset=utf-8");
    EXPECT_EQ(seen.headers.value("authorization"), "Basic YWxpY2U6cHc=");
    EXPECT_EQ(seen.body, R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:">)"
                         R"(<d:prop><d:displayname/><d:resourcetype/><d:getcontentlength/>)"
                         R"(</d:prop></d:propfind>)");
}

TEST(WebDavFake, NoLoginSendsNoAuthorization) {
    RawHttpServer server;
    server.setHandler(answering(207, kListing));
    const QUrl folder = server.url(QStringLiteral("/dav/"));
    EXPECT_EQ(outcome(WebDav::list(serverAt(folder, "", ""), folder)), "ok 1");
    EXPECT_FALSE(server.lastRequest().headers.contains("authorization"));
}

struct StatusCase {
    const char* name;
    int status;
    const char* error;
};

const StatusCase kStatusCases[] = {
    {"OkIsNotWebDav", 200, "notWebDav"},
    {"NoContentIsNotWebDav", 204, "notWebDav"},
    {"UnauthorizedIsARefusedLogin", 401, "unauthorized"},
    {"ForbiddenIsARefusedLogin", 403, "unauthorized"},
    {"NotFound", 404, "notFound"},
    {"MethodNotAllowed", 405, "notWebDav"},
    {"ServerError", 500, "notWebDav"},
};

class WebDavFakeStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(WebDavFakeStatus, MapsTheStatusToAReason) {
    RawHttpServer server;
    server.setHandler(
        answering(GetParam().status, GetParam().status == 204 ? QByteArray() : kListing,
                  GetParam().status == 401 ? QByteArray("WWW-Authenticate: Basic realm=\"dav\"\r\n")
                                           : QByteArray()));
    const QUrl folder = server.url(QStringLiteral("/dav/"));
    EXPECT_EQ(outcome(WebDav::list(serverAt(folder), folder)), GetParam().error);
    EXPECT_EQ(server.requests(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WebDavFakeStatus, ::testing::ValuesIn(kStatusCases),
                         testing_support::CaseName{});

TEST(WebDavFake, ARedirectIsNotWebDavAndTheOtherHostGetsNothing) {
    RawHttpServer other(QHostAddress(QStringLiteral("127.0.0.2")));
    other.setHandler(answering(207, kListing));
    const QByteArray target = other.url(QStringLiteral("/dav/")).toEncoded();
    RawHttpServer server;
    for (int status : {301, 302, 307, 308}) {
        server.setHandler(answering(status, {}, "Location: " + target + "\r\n"));
        const QUrl folder = server.url(QStringLiteral("/dav/"));
        EXPECT_EQ(outcome(WebDav::list(serverAt(folder), folder)), "notWebDav") << status;
    }
    EXPECT_EQ(server.requests(), 4);
    EXPECT_EQ(other.requests(), 0);
}

TEST(WebDavFake, UnreadableAnswersAreUnreachableAndNonXmlIsNotWebDav) {
    RawHttpServer server;
    server.setHandler([](const RawRequest& request, QTcpSocket& socket) {
        if (request.path == "/latin1/") {
            socket.write(RawHttpServer::answer(
                207, "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response>"
                     "<d:href>/caf\xE9</d:href></d:response></d:multistatus>"));
        } else if (request.path == "/huge/") {
            socket.write(RawHttpServer::answer(207, QByteArray(2 * 1024 * 1024, ' ')));
        } else if (request.path == "/cut/") {
            // The answer promises more than it sends.
            socket.write("HTTP/1.1 207 Multi\r\nContent-Length: 1000\r\n\r\n<d:multistatus");
        } else {
            socket.write(RawHttpServer::answer(207, "<html><body>Welcome"));
        }
        return true;
    });
    WebDavLimits limits;
    limits.maxBody = 1024 * 1024;
    for (const auto& [path, error] :
         {std::pair{"/latin1/", "unreachable"}, std::pair{"/huge/", "unreachable"},
          std::pair{"/cut/", "unreachable"}, std::pair{"/html/", "notWebDav"}}) {
        const QUrl folder = server.url(QString::fromUtf8(path));
        EXPECT_EQ(outcome(WebDav::list(serverAt(folder), folder, limits)), error) << path;
    }
}

TEST(WebDavFake, StallsAreUnreachableAtTheStepLimit) {
    RawHttpServer server;
    server.setHandler([](const RawRequest& request, QTcpSocket& socket) {
        if (request.path == "/headers/") {
            return false;
        }
        // Each gap is short, but the whole body takes longer than the limit.
        socket.write("HTTP/1.1 207 Multi\r\nContent-Length: 100\r\n\r\n");
        auto* drip = new QTimer(&socket);
        QObject::connect(drip, &QTimer::timeout, &socket, [&socket] { socket.write(" "); });
        drip->start(50);
        return false;
    });
    network_test::StalledListener stalled;
    ASSERT_NE(stalled.port(), 0);
    const QUrl connect(QStringLiteral("http://127.0.0.1:%1/dav/").arg(stalled.port()));
    for (const QUrl& folder :
         {connect, server.url(QStringLiteral("/headers/")), server.url(QStringLiteral("/body/"))}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(outcome(WebDav::list(serverAt(folder), folder, shortLimits())), "unreachable")
            << folder.toString().toStdString();
        EXPECT_GE(clock.elapsed(), 250);
        EXPECT_LT(clock.elapsed(), 2500);
    }
}

TEST(WebDavFake, NoServerOrNoWebAddressIsUnreachable) {
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/dav/").arg(closedPort()));
    EXPECT_EQ(outcome(WebDav::list(serverAt(refused), refused)), "unreachable");
    const QUrl file(QStringLiteral("file:///etc/"));
    EXPECT_EQ(outcome(WebDav::list(serverAt(file), file)), "unreachable");
}

} // namespace
} // namespace network_test
