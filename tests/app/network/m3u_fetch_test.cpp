/*
 * Drives M3u::fetch against loopback servers and checks either the text it gives or the message of
 * the M3uException it throws. The HTTP tests register their routes first, then start the server,
 * then build the URL to fetch. Handlers run on the server's threads while the test body waits in
 * runTask, so values they share are guarded by a mutex or are atomic. outcome() turns both results
 * of a fetch into one string, and the timing tests bracket it with a QElapsedTimer to tell which
 * limit ended the fetch.
 */
#include "app/network/m3u.h"
#include "app/network/m3u_exception.h"

#include "httplib_server.h"

#include "support/case_name.h"
#include "support/fake_http_server.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

#include <mutex>

namespace network_test {
namespace {

using namespace std::chrono_literals;
using testing_support::runTask;

const char* const kList = "#EXTM3U\n#EXTINF:-1,One\nhttp://h.example/1\n"
                          "#EXTINF:-1,Two\nhttp://h.example/2\n";

// The failure text of a fetch, or "ok: <text>".
std::string outcome(QCoro::Task<QString> task, std::chrono::milliseconds timeout = 20s) {
    // An M3uException thrown by the task becomes its what() text, so one string comparison covers
    // both results: "ok: ..." for success, "M3uException: HTTP 404" for a failure. Other exception
    // types are not caught here and fail the test through gtest.
    try {
        return "ok: " + runTask(std::move(task), timeout).toStdString();
    } catch (const M3uException& error) {
        return error.what();
    }
}

// A loopback port on which nothing listens.
int closedPort() {
    // Port 0 lets the system choose a free port. The probe closes its listener when it goes out of
    // scope, so a connect to the returned number is refused as long as no other program takes the
    // port; use it at once.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The step limit lies far below the whole limit, so a single stall ends by the step limit at 300
// ms and its message can't be confused with the one for the whole limit.
M3uFetchLimits shortLimits() {
    M3uFetchLimits limits;
    limits.step = 300ms;
    limits.total = 5s;
    return limits;
}

TEST(M3uFetch, GivesTheTextWithTheRequestHeaders) {
    HttplibServer server;
    // The handler fills these through references from a server thread, and the test body reads
    // them later, so both sides take the lock.
    std::mutex lock;
    std::string agent;
    std::string referer;
    bool injected = false;
    server.routes().Get("/tv.m3u",
                        [&](const httplib::Request& request, httplib::Response& response) {
                            std::lock_guard guard(lock);
                            agent = request.get_header_value("User-Agent");
                            // httplib gives an empty string for a header that did not arrive, so
                            // the "" expected below stands for a missing Referer.
                            referer = request.get_header_value("Referer");
                            injected = request.has_header("X-Injected");
                            response.set_content(kList, "audio/x-mpegurl");
                        });
    server.start();
    // The Referer value contains CR LF. Copied to the wire as it stands, its second half would
    // arrive as a separate X-Injected header. The User-Agent beside it shows that leaving out one
    // value does not cost the others.
    const QString text = runTask(M3u::fetch(
        server.url(QStringLiteral("/tv.m3u")),
        {{QStringLiteral("User-Agent"), QStringLiteral("Agent/1.0")},
         {QStringLiteral("Referer"), QStringLiteral("http://ref.example/\r\nX-Injected: 1")}}));
    EXPECT_EQ(text, QString::fromUtf8(kList));
    std::lock_guard guard(lock);
    EXPECT_EQ(agent, "Agent/1.0");
    // A header value that would start another header is not sent.
    EXPECT_EQ(referer, "");
    EXPECT_FALSE(injected);
}

TEST(M3uFetch, ErrorStatusesFailBeforeTheBodyIsRead) {
    HttplibServer server;
    for (int status : {400, 403, 404, 500, 503}) {
        // The status is captured by value because the handler runs after this loop has ended; the
        // server outlives its handlers' use of it and is captured by reference.
        server.routes().Get(
            "/" + std::to_string(status),
            [&server, status](const httplib::Request&, httplib::Response& response) {
                response.status = status;
                // A body that would take far longer than the test may wait.
                response.set_chunked_content_provider("text/plain",
                                                      [&server](size_t, httplib::DataSink& sink) {
                                                          sink.write("#EXTM3U\n", 8);
                                                          // Holds the body open after its first 8 bytes.
                                                          // Returning false afterwards tells httplib to give
                                                          // the body up.
                                                          server.pause(30s);
                                                          return false;
                                                      });
            });
    }
    server.start();
    for (int status : {400, 403, 404, 500, 503}) {
        QElapsedTimer clock;
        clock.start();
        // Both the 5 s wait and the 3 s bound below are shorter than the 30 s pause in the body,
        // so the test can pass only if the status line alone ends the fetch.
        EXPECT_EQ(outcome(M3u::fetch(server.url(QStringLiteral("/%1").arg(status)), {}), 5s),
                  "M3uException: HTTP " + std::to_string(status));
        EXPECT_LT(clock.elapsed(), 3000);
    }
}

// Where a server holds the fetch up.
enum class StallAt { Connect, Headers, Body };

// One stall point with one set of limits. realLimit picks the default M3uFetchLimits, whose step
// is expected to be 12 s, instead of the 300 ms step of shortLimits().
struct StallCase {
    const char* name;
    StallAt at;
    bool realLimit;
};

// Each of the three stall points runs with both limits. The rows with the real limit wait it out
// in full, so each of them takes about 12 s.
const StallCase kStallCases[] = {
    {"ConnectAtTheInjectedLimit", StallAt::Connect, false},
    {"HeadersAtTheInjectedLimit", StallAt::Headers, false},
    {"GapInTheBodyAtTheInjectedLimit", StallAt::Body, false},
    {"ConnectAtTwelveSeconds", StallAt::Connect, true},
    {"HeadersAtTwelveSeconds", StallAt::Headers, true},
    {"GapInTheBodyAtTwelveSeconds", StallAt::Body, true},
};

class M3uFetchStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(M3uFetchStall, FailsWithATimeOutAfterTheStepLimit) {
    HttplibServer server;
    server.routes().Get("/headers.m3u",
                        [&server](const httplib::Request&, httplib::Response& response) {
                            // Longer than the 30 s that outcome() waits, so no header arrives
                            // before the fetch has to decide by itself.
                            server.pause(60s);
                            response.set_content(kList, "audio/x-mpegurl");
                        });
    server.routes().Get("/body.m3u", [&server](const httplib::Request&,
                                               httplib::Response& response) {
        response.set_chunked_content_provider("audio/x-mpegurl",
                                              [&server](size_t offset, httplib::DataSink& sink) {
                                                  // httplib calls the provider again after it returns
                                                  // true, with the offset moved on by the bytes
                                                  // written. The first call sends 8 bytes at offset 0;
                                                  // the second sees offset 8 and stalls, which puts
                                                  // the gap inside the body and after the headers.
                                                  if (offset == 0) {
                                                      sink.write("#EXTM3U\n", 8);
                                                      return true;
                                                  }
                                                  server.pause(60s);
                                                  return false;
                                              });
    });
    server.start();
    // Its connection queue is full: a connect there hangs.
    testing_support::FakeHttpServer stalled;
    stalled.refuseAccept();

    const M3uFetchLimits limits = GetParam().realLimit ? M3uFetchLimits{} : shortLimits();
    QUrl url;
    switch (GetParam().at) {
    case StallAt::Connect:
        url = stalled.url("/tv.m3u");
        break;
    case StallAt::Headers:
        url = server.url(QStringLiteral("/headers.m3u"));
        break;
    case StallAt::Body:
        url = server.url(QStringLiteral("/body.m3u"));
        break;
    }
    // Started before M3u::fetch is called, so the measured time includes connecting.
    QElapsedTimer clock;
    clock.start();
    const std::string result = outcome(M3u::fetch(url, {}, limits), 30s);
    const qint64 elapsed = clock.elapsed();
    // The message gives the step in seconds, without needless decimals: 300 ms reads "0.3 s" and
    // 12000 ms reads "12 s".
    EXPECT_EQ(result, std::string("M3uException: Timed out: nothing arrived for ") +
                          (GetParam().realLimit ? "12 s" : "0.3 s"));
    // Qt's transfer limit runs on a coarse timer, which may fire up to 5 % early.
    EXPECT_GE(elapsed, limits.step.count() * 94 / 100);
    // The 2 s on top is slack for a busy machine. With the bound above, a 300 ms step must end
    // within 282 to 2299 ms, and a 12 s step within 11280 to 13999 ms.
    EXPECT_LT(elapsed, limits.step.count() + 2000);
}

INSTANTIATE_TEST_SUITE_P(Cases, M3uFetchStall, ::testing::ValuesIn(kStallCases),
                         testing_support::CaseName{});

TEST(M3uFetch, ADripJustInsideEachGapStopsAtTheWholeLimit) {
    HttplibServer server;
    server.routes().Get("/drip.m3u",
                        [&server](const httplib::Request&, httplib::Response& response) {
                            response.set_chunked_content_provider(
                                "audio/x-mpegurl", [&server](size_t, httplib::DataSink& sink) {
                                    // One byte every 150 ms is half the 300 ms step, so the step
                                    // limit keeps starting afresh and cannot end this fetch.
                                    sink.write("#", 1);
                                    return server.pause(150ms);
                                });
                        });
    server.start();
    M3uFetchLimits limits = shortLimits();
    // Lowered from 5 s so that the whole limit ends the drip after about six or seven bytes.
    limits.total = 1s;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(outcome(M3u::fetch(server.url(QStringLiteral("/drip.m3u")), {}, limits)),
              "M3uException: Timed out: the list took longer than 1 s");
    // Leaves the same 5 % for a timer that fires early: 1000 ms less 50.
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(M3uFetch, AListOverSixteenMebibytesIsCutAndItsFirstPartParsed) {
    // Each entry is exactly 64 bytes, so the count of whole entries is easy to tell.
    const auto entry = [](size_t n) {
        char line[96];
        // The first line takes 28 bytes with its newline and the second 36. The zero padding keeps
        // this sum for each n used here.
        std::snprintf(line, sizeof line, "#EXTINF:-1,Channel %08zu\nhttp://h.example/%015zu.ts\n",
                      n, n);
        return std::string(line);
    };
    // The provider below finds an entry's number by dividing its offset by 64, so nothing after
    // this line holds if the size changes.
    ASSERT_EQ(entry(0).size(), 64u);
    const size_t total = 20u * 1024 * 1024;
    HttplibServer server;
    // Written by the server's thread and read by the test body at the end.
    std::atomic<size_t> sent{0};
    server.routes().Get("/big.m3u", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(total, "audio/x-mpegurl",
                                      [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                          std::string chunk;
                                          // A piece is at most 64 KiB, which is 1024 entries. As
                                          // the total is also a multiple of 64, each piece starts
                                          // and ends on an entry, and the chunk's length equals
                                          // size.
                                          const size_t size = std::min<size_t>(length, 64 * 1024);
                                          for (size_t at = offset; at < offset + size; at += 64) {
                                              chunk += entry(at / 64);
                                          }
                                          sent += size;
                                          return sink.write(chunk.data(), size);
                                      });
    });
    server.start();
    const QString text = runTask(M3u::fetch(server.url(QStringLiteral("/big.m3u")), {}), 30s);
    const qint64 limit = 16 * 1024 * 1024;
    // The cut may fall somewhat past 16 MiB, as data comes in blocks, but by less than 1 MiB. The
    // text is plain ASCII, so its length in characters equals its length in bytes.
    EXPECT_GE(text.size(), limit);
    EXPECT_LT(text.size(), limit + 1024 * 1024);
    const QList<M3uChannel> channels = M3u::parse(text, QUrl());
    ASSERT_GE(channels.size(), limit / 64);
    // The extra one allows for an entry cut in the middle, whose shortened address may still count
    // as a channel.
    EXPECT_LE(channels.size(), text.size() / 64 + 1);
    EXPECT_EQ(channels.first().name, QStringLiteral("Channel 00000000"));
    // 16777216 / 64 is 262144 entries, so the last one wholly inside the limit has index 262143
    // and the name "Channel 00262143".
    EXPECT_EQ(channels[limit / 64 - 1].name,
              QStringLiteral("Channel %1").arg(limit / 64 - 1, 8, 10, QLatin1Char('0')));
    // Shows that the transfer was stopped early, not read to its end and trimmed afterwards.
    EXPECT_LT(sent.load(), total);
}

TEST(M3uFetch, FollowsRedirectsToAnotherHost) {
    // A second loopback address makes the redirect target a different host, not just another port.
    HttplibServer other("127.0.0.2");
    other.routes().Get("/tv.m3u", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kList, "audio/x-mpegurl");
    });
    other.start();
    HttplibServer server;
    const std::string target = other.url(QStringLiteral("/tv.m3u")).toString().toStdString();
    server.routes().Get("/moved.m3u",
                        [target](const httplib::Request&, httplib::Response& response) {
                            response.set_redirect(target, 307);
                        });
    server.start();
    EXPECT_EQ(runTask(M3u::fetch(server.url(QStringLiteral("/moved.m3u")), {})),
              QString::fromUtf8(kList));
    EXPECT_EQ(other.requests(), 1);
}

TEST(M3uFetch, NeverReadsLocalOrInlineAddresses) {
    HttplibServer server;
    server.routes().Get("/to-file.m3u", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/hostname", 302);
    });
    server.start();
    // None of these may get as far as a request. In the data address %23 is an encoded "#", so
    // reading it would give a valid list header.
    for (const char* address :
         {"file:///etc/hostname", "data:text/plain,%23EXTM3U", "qrc:/x.m3u", "ftp://h.example/x"}) {
        EXPECT_EQ(outcome(M3u::fetch(QUrl(QString::fromUtf8(address)), {})),
                  "M3uException: Only http and https lists can be fetched")
            << address;
    }
    const std::string redirected =
        outcome(M3u::fetch(server.url(QStringLiteral("/to-file.m3u")), {}));
    // A search that starts and stops at position 0 tests for a prefix. The rest of the message is
    // left open here, unlike for the addresses refused up front.
    EXPECT_EQ(redirected.rfind("M3uException: ", 0), 0u) << redirected;
}

TEST(M3uFetch, AnHtmlAnswerGivesNoChannelsAndBadUtf8IsReplaced) {
    HttplibServer server;
    server.routes().Get("/login.m3u", [](const httplib::Request&, httplib::Response& response) {
        // The page has an address on a line of its own, which would become a channel if the HTML
        // were read as a plain list.
        response.set_content(
            "<!DOCTYPE html><html><body>Log in\nhttp://h.example/1\n</body></html>", "text/html");
    });
    server.routes().Get("/latin1.m3u", [](const httplib::Request&, httplib::Response& response) {
        // Byte E9 is an accented letter in Latin-1 but an incomplete sequence in UTF-8. Decoding
        // must put U+FFFD in its place and keep the rest of the list.
        response.set_content("#EXTM3U\n#EXTINF:-1,Caf\xE9\nhttp://h.example/1\n",
                             "audio/x-mpegurl");
    });
    server.start();
    const QUrl login = server.url(QStringLiteral("/login.m3u"));
    EXPECT_TRUE(M3u::parse(runTask(M3u::fetch(login, {})), login).isEmpty());
    const QUrl latin1 = server.url(QStringLiteral("/latin1.m3u"));
    const QList<M3uChannel> channels = M3u::parse(runTask(M3u::fetch(latin1, {})), latin1);
    ASSERT_EQ(channels.size(), 1);
    EXPECT_EQ(channels[0].name, QStringLiteral("Caf\uFFFD"));
}

TEST(M3uFetch, ARefusedConnectionFailsWithTheNetworkError) {
    const std::string result = outcome(
        M3u::fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/tv.m3u").arg(closedPort())), {}));
    EXPECT_EQ(result.rfind("M3uException: ", 0), 0u) << result;
    // The wording comes from the network layer, so only the telling word is checked.
    EXPECT_NE(result.find("refused"), std::string::npos) << result;
}

TEST(M3uException, PrintsAsTheClassNameAndTheMessage) {
    // The failure checks above compare against this prefix, so a change to it breaks them all.
    EXPECT_STREQ(M3uException(QStringLiteral("HTTP 404")).what(), "M3uException: HTTP 404");
}

} // namespace
} // namespace network_test
