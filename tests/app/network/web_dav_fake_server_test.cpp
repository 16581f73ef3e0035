/*
 * Checks the WebDAV listing against scripted servers on loopback, which can give answers a real
 * server seldom gives: odd statuses, redirects, cut or endless bodies and silence. Most tests set
 * up the answers, build a WebDavServer for the folder's address, run WebDav::list to its end and
 * reduce the result to a short string. They then look at what the servers recorded, since how many
 * requests were sent, to whom and with which login matters as much as the result. Answers have to
 * be in place before the listing starts.
 */
#include "app/network/web_dav.h"

#include "support/case_name.h"
#include "support/fake_http_server.h"
#include "support/run_task.h"
#include "support/test_https_server.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMap>
#include <QTcpServer>

#include <utility>

namespace {

using namespace std::chrono_literals;
using testing_support::FakeHttpServer;
using testing_support::HttpAnswer;
using testing_support::HttpRequest;
using testing_support::runTask;

// Two responses, the folder /dav/ itself and one file. As the folder is not counted, a good
// listing of this text comes out as "ok 1".
const QByteArray kListing =
    R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:">)"
    R"(<d:response><d:href>/dav/</d:href></d:response>)"
    R"(<d:response><d:href>/dav/song.mp3</d:href><d:propstat><d:prop><d:getcontentlength>5)"
    R"(</d:getcontentlength></d:prop></d:propstat></d:response></d:multistatus>)";

// The listed folder doubles as the server's root address. The default login is the one that the
// authorization checks below expect.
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
    // The task does its work inside runTask, so its exception surfaces here and can be caught.
    // Just the number of entries is kept, which is enough where a test is about the exchange and
    // not the content.
    try {
        return "ok " + std::to_string(runTask(std::move(task), 20s).size());
    } catch (const WebDavException& error) {
        return webDavErrorName(error.error()).toStdString();
    }
}

// Cuts the time allowed for a step to 300 ms, so that tests of a stall end quickly.
WebDavLimits shortLimits() {
    WebDavLimits limits;
    limits.step = 300ms;
    return limits;
}

TEST(WebDavFake, SendsOnePropfindOfDepthOneWithTheLogin) {
    FakeHttpServer server;
    server.serve("/dav/", HttpAnswer::xml(kListing, 207));
    const QUrl folder = server.url("/dav/");
    EXPECT_EQ(outcome(WebDav::list(serverAt(folder), folder)), "ok 1");
    // One request and no more: the login goes out with the first one, without waiting for the
    // server to ask for it.
    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequest& seen = server.requests().first();
    EXPECT_EQ(seen.method, "PROPFIND");
    EXPECT_EQ(seen.path, "/dav/");
    EXPECT_EQ(seen.headers.value("depth"), "1");
    EXPECT_EQ(seen.headers.value("content-type"), "application/xml; charset=utf-8");
    EXPECT_EQ(seen.headers.value("authorization"), "Basic YWxpY2U6cHc=");
    // The body is compared as a whole. It asks for three properties by name: the shown name, the
    // resource type and the size.
    EXPECT_EQ(seen.body, R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:">)"
                         R"(<d:prop><d:displayname/><d:resourcetype/><d:getcontentlength/>)"
                         R"(</d:prop></d:propfind>)");
}

TEST(WebDavFake, NoLoginSendsNoAuthorization) {
    FakeHttpServer server;
    server.serve("/dav/", HttpAnswer::xml(kListing, 207));
    const QUrl folder = server.url("/dav/");
    // With an empty user and password the header must be absent altogether, not sent with an empty
    // login.
    EXPECT_EQ(outcome(WebDav::list(serverAt(folder, "", ""), folder)), "ok 1");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(server.requests().first().headers.contains("authorization"));
}

// A status the server answers with and the name of the error that the listing must end in.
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
    FakeHttpServer server;
    // Apart from 204, which may not have a body, every status comes with a perfectly good listing.
    // The status alone must therefore decide: even 200 with this body is not WebDAV, as 207 is the
    // status of a multistatus answer.
    HttpAnswer answer =
        HttpAnswer::xml(GetParam().status == 204 ? QByteArray() : kListing, GetParam().status);
    // A 401 is sent with its challenge, as HTTP requires. That also gives the network layer a
    // reason to try again, which the count below rules out.
    if (GetParam().status == 401) {
        answer.headers.append(
            qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"dav\"")));
    }
    server.serve("/dav/", answer);
    const QUrl folder = server.url("/dav/");
    EXPECT_EQ(outcome(WebDav::list(serverAt(folder), folder)), GetParam().error);
    // No status in the table may cause a second request, and a refused login must not be repeated.
    EXPECT_EQ(server.requests().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WebDavFakeStatus, ::testing::ValuesIn(kStatusCases),
                         testing_support::CaseName{});

// The listing of /moved/dav/: the folder itself and one file.
const QByteArray kMovedListing =
    R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:">)"
    R"(<d:response><d:href>/moved/dav/</d:href></d:response>)"
    R"(<d:response><d:href>/moved/dav/film.mkv</d:href></d:response></d:multistatus>)";

// The location goes into the header as given, so a test can use a bare path as well as a full
// address.
HttpAnswer redirectTo(int status, const QByteArray& location) {
    HttpAnswer answer = HttpAnswer::xml({}, status);
    answer.headers.append(qMakePair(QByteArray("Location"), location));
    return answer;
}

// Each path answered by its fixed answer; other paths 404.
void serveAll(FakeHttpServer& server, const QMap<QByteArray, HttpAnswer>& answers) {
    // The map is captured by copy because the handler runs later, when the caller's temporary map
    // is gone.
    server.setHandler([answers](const HttpRequest& request) {
        return answers.value(request.path, HttpAnswer::xml("not found", 404));
    });
}

class WebDavRedirect : public ::testing::TestWithParam<int> {};

TEST_P(WebDavRedirect, OnTheSameHostIsFollowedWithTheLogin) {
    FakeHttpServer server;
    // The listing behind the redirect names paths under /moved/dav/, so the folder's own line can
    // be told apart only by the address finally reached, not by the one first asked for.
    serveAll(server, {{"/dav/", redirectTo(GetParam(), "/moved/dav/")},
                      {"/moved/dav/", HttpAnswer::xml(kMovedListing, 207)}});
    const QUrl folder = server.url("/dav/");
    const QList<WebDavEntry> entries = runTask(WebDav::list(serverAt(folder), folder), 20s);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].uri, server.url("/moved/dav/film.mkv"));
    ASSERT_EQ(server.requests().size(), 2);
    const HttpRequest& followed = server.requests()[1];
    // Clients commonly turn a redirected request into a GET, above all after 303. A GET would
    // bring no listing, so method, depth, login and body must all be the same in the second
    // request.
    EXPECT_EQ(followed.method, "PROPFIND");
    EXPECT_EQ(followed.path, "/moved/dav/");
    EXPECT_EQ(followed.headers.value("depth"), "1");
    EXPECT_EQ(followed.headers.value("authorization"), "Basic YWxpY2U6cHc=");
    EXPECT_EQ(followed.body, server.requests()[0].body);
}

// All five statuses are treated alike, whether the move is permanent or temporary.
INSTANTIATE_TEST_SUITE_P(Statuses, WebDavRedirect, ::testing::Values(301, 302, 303, 307, 308));

// The reason and the named host of a listing that must fail.
std::pair<std::string, QString> failureOf(QCoro::Task<QList<WebDavEntry>> task) {
    // Gives "ok" with no host if the listing succeeds, so an unexpected success fails the
    // comparison in the calling test.
    try {
        runTask(std::move(task), 20s);
    } catch (const WebDavException& error) {
        return {webDavErrorName(error.error()).toStdString(), error.host()};
    }
    return {"ok", QString()};
}

TEST(WebDavFake, ARedirectToAnotherHostOrPortIsRefusedNamingItAndGetsNothing) {
    // Both other servers would answer with a good listing. If the client followed the redirect the
    // listing would succeed, so the refusal has to come from the client itself.
    FakeHttpServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
    otherHost.setHandler([](const HttpRequest&) { return HttpAnswer::xml(kListing, 207); });
    FakeHttpServer otherPort;
    otherPort.setHandler([](const HttpRequest&) { return HttpAnswer::xml(kListing, 207); });
    FakeHttpServer server;
    // The first target differs in its host, the second in its port alone. The answer for /dav/ is
    // set anew in each round to point to the next target.
    for (const FakeHttpServer* other : {&otherHost, &otherPort}) {
        const QUrl target = other->url("/dav/");
        server.serve("/dav/", redirectTo(302, target.toEncoded()));
        const QUrl folder = server.url("/dav/");
        // The error carries host and port together, so that a message can name the place the
        // server pointed to.
        EXPECT_EQ(failureOf(WebDav::list(serverAt(folder), folder)),
                  std::make_pair(std::string("redirectedElsewhere"),
                                 target.host() + u':' + QString::number(target.port())));
    }
    // Not even a connection may be opened, which proves that the login was not sent there.
    EXPECT_EQ(otherHost.connections(), 0);
    EXPECT_EQ(otherPort.connections(), 0);
}

TEST(WebDavFake, SameHostFromHttpToHttpsIsFollowedWithTheLogin) {
    testing_support::TestHttpsServer secure;
    // start gives an error text, empty when all went well. Where the secure server cannot run, the
    // test is skipped and not failed.
    const QString started = secure.start();
    if (!started.isEmpty()) {
        GTEST_SKIP() << started.toStdString();
    }
    secure.setAnswer(testing_support::TestHttpsServer::reply(207, kMovedListing));
    FakeHttpServer server;
    server.serve("/dav/", redirectTo(301, secure.url(QStringLiteral("/moved/dav/")).toEncoded()));
    WebDavLimits limits;
    // The client has to be given settings that fit the test server's certificate, and the limits
    // are the way in for them.
    limits.ssl = testing_support::TestHttpsServer::clientConfiguration();
    const QUrl folder = server.url("/dav/");
    const QList<WebDavEntry> entries = runTask(WebDav::list(serverAt(folder), folder, limits), 20s);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].uri, secure.url(QStringLiteral("/moved/dav/film.mkv")));
    EXPECT_EQ(secure.requests(), 1);
    // Header names may be written in either case, so the whole request is lowered before the
    // search. This lowers the login text too, which is why the expected value below is all in
    // small letters.
    const QByteArray sent = secure.lastRequest().toLower();
    EXPECT_TRUE(sent.startsWith("propfind /moved/dav/ ")) << sent.constData();
    EXPECT_TRUE(sent.contains("\r\nauthorization: basic ywxpy2u6chc=\r\n")) << sent.constData();
}

TEST(WebDavFake, SameHostFromHttpsToHttpIsRefused) {
    testing_support::TestHttpsServer secure;
    const QString started = secure.start();
    if (!started.isEmpty()) {
        GTEST_SKIP() << started.toStdString();
    }
    FakeHttpServer plain;
    // The plain server would give a good listing, so the client must be the one to stop. Following
    // the redirect would send the login unencrypted.
    plain.setHandler([](const HttpRequest&) { return HttpAnswer::xml(kListing, 207); });
    const QUrl target = plain.url("/dav/");
    secure.setAnswer(testing_support::TestHttpsServer::reply(
        302, {}, "Location: " + target.toEncoded() + "\r\n"));
    WebDavLimits limits;
    limits.ssl = testing_support::TestHttpsServer::clientConfiguration();
    const QUrl folder = secure.url(QStringLiteral("/dav/"));
    // Just the reason is compared here; the test above covers the named host.
    EXPECT_EQ(failureOf(WebDav::list(serverAt(folder), folder, limits)).first,
              "redirectedElsewhere");
    EXPECT_EQ(plain.connections(), 0);
}

TEST(WebDavFake, RedirectsWithoutEndOrWithoutATargetAreNotWebDav) {
    FakeHttpServer server;
    // Three redirects that lead nowhere: one to itself, one without a Location header and one to a
    // scheme that is not the web's.
    serveAll(server, {{"/loop/", redirectTo(307, "/loop/")},
                      {"/nowhere/", HttpAnswer::xml({}, 302)},
                      {"/ftp/", redirectTo(302, "ftp://127.0.0.1/dav/")}});
    for (const char* path : {"/loop/", "/nowhere/", "/ftp/"}) {
        const QUrl folder = server.url(path);
        EXPECT_EQ(outcome(WebDav::list(serverAt(folder), folder)), "notWebDav") << path;
    }
    // The first request and five redirects followed.
    EXPECT_EQ(server.requests().size(), 6 + 1 + 1);
}

TEST(WebDavFake, UnreadableAnswersAreUnreachableAndNonXmlIsNotWebDav) {
    FakeHttpServer server;
    server.setHandler([](const HttpRequest& request) {
        // The byte E9 followed by < is not valid UTF-8, which is the encoding of XML that declares
        // none.
        if (request.path == "/latin1/") {
            return HttpAnswer::xml("<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">"
                                   "<d:response><d:href>/caf\xE9</d:href></d:response>"
                                   "</d:multistatus>",
                                   207);
        }
        if (request.path == "/huge/") {
            // Two MiB of blanks, twice the limit set for the body below. Size alone must end the
            // read, since nothing in it is wrong as text.
            return HttpAnswer::xml(QByteArray(2 * 1024 * 1024, ' '), 207);
        }
        if (request.path == "/cut/") {
            // The answer promises more than it sends.
            HttpAnswer cut = HttpAnswer::xml("<d:multistatus", 207);
            // Fourteen bytes are sent where 1000 are announced, so the answer can never be
            // complete.
            cut.announcedLength = 1000;
            return cut;
        }
        // This body arrives whole and is readable text, but it is not well-formed XML. That is the
        // line between the two reasons: a failed read is unreachable, a failed parse is notWebDav.
        return HttpAnswer::xml("<html><body>Welcome", 207);
    });
    WebDavLimits limits = shortLimits();
    limits.maxBody = 1024 * 1024;
    for (const auto& [path, error] :
         {std::pair{"/latin1/", "unreachable"}, std::pair{"/huge/", "unreachable"},
          std::pair{"/cut/", "unreachable"}, std::pair{"/html/", "notWebDav"}}) {
        const QUrl folder = server.url(path);
        EXPECT_EQ(outcome(WebDav::list(serverAt(folder), folder, limits)), error) << path;
    }
}

TEST(WebDavFake, StallsAreUnreachableAtTheStepLimit) {
    FakeHttpServer server;
    server.setHandler([](const HttpRequest& request) {
        // The request is taken but no answer comes, so the wait for the headers has to end by the
        // time limit.
        if (request.path == "/headers/") {
            return HttpAnswer::silent();
        }
        // Each gap is short, but the whole body takes longer than the limit.
        HttpAnswer drip = HttpAnswer::xml(QByteArray(100, ' '), 207);
        // A limit that started afresh with each piece would not trip at gaps of 50 ms. The 300 ms
        // must therefore cover the reading of the body as a whole.
        drip.mode = HttpAnswer::Mode::Trickle;
        drip.gap = 50ms;
        return drip;
    });
    // Its connection queue is full: a connect there hangs.
    FakeHttpServer stalled;
    stalled.refuseAccept();
    // The three addresses stall at three points in turn: while connecting, before the headers and
    // within the body.
    for (const QUrl& folder :
         {stalled.url("/dav/"), server.url("/headers/"), server.url("/body/")}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(outcome(WebDav::list(serverAt(folder), folder, shortLimits())), "unreachable")
            << folder.toString().toStdString();
        // The lower bound, a little under the 300 ms limit, shows that the listing waited and did
        // not fail at once for some other reason. The upper bound leaves room for a slow machine.
        EXPECT_GE(clock.elapsed(), 250);
        EXPECT_LT(clock.elapsed(), 2500);
    }
}

TEST(WebDavFake, NoServerOrNoWebAddressIsUnreachable) {
    int port = 0;
    {
        // Listening on port 0 lets the system pick a free port. The inner block closes the socket
        // again, so nothing listens on that port when the listing tries it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/dav/").arg(port));
    EXPECT_EQ(outcome(WebDav::list(serverAt(refused), refused)), "unreachable");
    // An address with no host and no web scheme must end in the same error as a dead server, and
    // not in a read of the local folder.
    const QUrl file(QStringLiteral("file:///etc/"));
    EXPECT_EQ(outcome(WebDav::list(serverAt(file), file)), "unreachable");
}

} // namespace
