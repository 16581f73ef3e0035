// The local media server over real HTTP on loopback: curl's answers to every kind of Range
// header, HEAD, wrong methods and paths; the URL and its token; the address it binds; its
// limits; and clients that stall, quit mid-body or are cut by stop.

#include "app/network/local_media_server.h"
#include "app/network/socket_exception.h"
#include "support/case_name.h"
#include "support/fake_network_addresses.h"
#include "support/run_task.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

using std::chrono::milliseconds;
using testing_support::CaseName;
using testing_support::FakeNetworkAddresses;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// The loopback address as the one LAN address of the machine.
NetworkAddresses::Listing loopbackListing() {
    QNetworkAddressEntry entry;
    entry.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
    entry.setPrefixLength(8);
    return QList<NetworkAddresses::Interface>{{QStringLiteral("v0"), {entry}}};
}

// 1000 bytes that differ everywhere, so a wrong offset shows in the hash.
QByteArray thousandBytes() {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i) {
        // 7919 is odd, so its multiples alone would repeat after 256 bytes; adding i / 256 shifts
        // each block by one. Byte 0 is 0, byte 1 is 239 (7919 modulo 256), and byte 256 is 1
        // instead of 0 again.
        bytes.append(char((i * 7919 + i / 256) & 0xff));
    }
    return bytes;
}

QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

struct CurlAnswer {
    // Stays -1 when curl did not finish, which no check for 0 or 7 takes for an answer.
    int exitCode = -1;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // as sent
    QByteArray body;

    // The first header of that name in either case, or nullopt when it was not sent, which is not
    // the same as an empty value.
    std::optional<QByteArray> header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return std::nullopt;
    }
};

// Runs curl on the URL with the extra arguments; the head and the body are kept apart.
CurlAnswer curl(const QString& url, QStringList arguments = {}) {
    // The files are removed when the function returns, so both are read into the answer before
    // that.
    QTemporaryDir dir;
    const QString headFile = dir.filePath(QStringLiteral("head"));
    const QString bodyFile = dir.filePath(QStringLiteral("body"));
    // curl gives up by itself after 5 seconds, inside the 10 seconds waited for the process, so a
    // stalled server shows as an exit code.
    arguments << QStringLiteral("-s") << QStringLiteral("--max-time") << QStringLiteral("5")
              << QStringLiteral("-D") << headFile << QStringLiteral("-o") << bodyFile << url;
    QProcess process;
    process.start(QStringLiteral("curl"), arguments);
    CurlAnswer answer;
    if (!process.waitForFinished(10000)) {
        return answer;
    }
    answer.exitCode = process.exitCode();
    QFile head(headFile);
    if (head.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = head.readAll().split('\n');
        for (QByteArray line : lines) {
            line = line.trimmed();
            if (line.startsWith("HTTP/")) {
                // The second word of the status line: "HTTP/1.1 206 Partial Content" gives 206.
                answer.status = line.split(' ').value(1).toInt();
                // A new status line starts a new head, so an interim answer such as 100 Continue
                // leaves no headers among those of the final one.
                answer.headers.clear();
            } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
                // Splits at the first colon, so a value with colons of its own stays whole.
                answer.headers.append({line.first(colon), line.sliced(colon + 1).trimmed()});
            }
        }
    }
    QFile body(bodyFile);
    if (body.open(QIODevice::ReadOnly)) {
        answer.body = body.readAll();
    }
    return answer;
}

// A plain blocking client socket, for the clients curl cannot play: those that stall, quit or
// pipeline. Its receive buffer is small so that a stalled one fills soon.
class RawClient {
public:
    explicit RawClient(quint16 port, const char* address = "127.0.0.1") {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Set before connect(), because the window that TCP agrees on in the handshake depends on
        // it.
        const int small = 16 * 1024;
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        // A recv() that gets nothing for 5 seconds fails, so a server that does not answer or
        // close makes a test fail and not hang.
        const timeval limit{5, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &peer.sin_addr);
        // A refused connection is kept as a result and not reported here, since some tests expect
        // it.
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    }
    ~RawClient() { close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // False on a partial write too. MSG_NOSIGNAL turns a write to a closed connection into an
    // error; without it SIGPIPE would end the whole test program.
    bool send(const QByteArray& bytes) {
        return ::send(socket_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) ==
               bytes.size();
    }
    // Up to count bytes, as they come; empty at the end of the stream or on an error.
    QByteArray receive(qsizetype count) {
        QByteArray buffer(count, Qt::Uninitialized);
        const ssize_t got = ::recv(socket_, buffer.data(), size_t(count), 0);
        return got > 0 ? buffer.first(got) : QByteArray();
    }
    // Whether bytes (or the end of the stream) arrive within the time.
    bool readableWithin(milliseconds time) {
        pollfd wait{socket_, POLLIN, 0};
        return ::poll(&wait, 1, int(time.count())) == 1;
    }
    // Everything until the server closes (or the receive limit passes).
    QByteArray receiveAll() {
        QByteArray all;
        for (QByteArray some = receive(65536); !some.isEmpty(); some = receive(65536)) {
            all += some;
        }
        return all;
    }
    // Reads and drops until the stream ends; true when it ended within the socket's limit.
    bool drainsToTheEnd() {
        char buffer[65536];
        while (true) {
            const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
            // A reset counts as the end as well: a server that drops a connection with data under
            // way may cut it that way.
            if (got == 0 || (got < 0 && errno == ECONNRESET)) {
                return true;
            }
            if (got < 0) {
                return false; // the limit passed
            }
        }
    }
    // Closes with a reset, as a client that quits does.
    void quit() {
        // Lingering switched on with a time of 0 makes close() throw away what is pending and send
        // a reset in place of the normal end.
        const linger cut{1, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &cut, sizeof cut);
        close();
    }
    void close() {
        // quit() and the destructor both come here. The -1 keeps the second call from closing a
        // descriptor number that may belong to another socket by then.
        if (socket_ >= 0) {
            ::close(socket_);
            socket_ = -1;
        }
    }

private:
    int socket_ = -1;
    bool connected_ = false;
};

// extra is made of whole header lines, each with its own \r\n, such as "Range: bytes=0-9\r\n"; the
// last \r\n is the blank line that ends the head.
QByteArray getRequest(const QUrl& url, const QByteArray& extra = {}) {
    return "GET " + url.path(QUrl::FullyEncoded).toLatin1() +
           " HTTP/1.1\r\nHost: " + url.host().toLatin1() + "\r\n" + extra + "\r\n";
}

// A served folder with the 1000-byte clip and a large sparse file, and the server.
class MediaServer : public testing::Test {
protected:
    // Writes the clip but does not start the server: each test calls serve() itself, after
    // changing the limits or files it cares about.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        clip_ = dir_.filePath(QStringLiteral("clip.ogg"));
        QFile file(clip_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(thousandBytes()), 1000);
    }

    // A file of the given size that takes no disk space (zeros).
    QString sparseFile(const QString& name, qint64 size) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing an empty file leaves a hole that reads as zeros, so 256 MiB are ready at once.
        EXPECT_TRUE(file.resize(size));
        return path;
    }

    // Waits for the serve to end; an exception from it comes out here, which the tests of a
    // failing serve rely on.
    QUrl serve(const QString& path, std::optional<QString> host = std::nullopt) {
        return runTask(server_->serve(path, std::move(host)));
    }

    // The URL with the first path segment replaced.
    static QString withPath(const QUrl& url, const QString& path) {
        // The whole path is replaced while scheme, host and port stay, so a caller who wants the
        // token matched has to write it into the path.
        QUrl other = url;
        other.setPath(path, QUrl::TolerantMode);
        return other.toString(QUrl::FullyEncoded);
    }

    FakeNetworkAddresses addresses_{loopbackListing()};
    QTemporaryDir dir_;
    QString clip_;
    MediaServerLimits limits_;
    // The last member, so it is destroyed first: its streams end before the folder goes and while
    // the fake addresses are still in place.
    std::unique_ptr<LocalMediaServer> server_ = std::make_unique<LocalMediaServer>();
};

// ---------------------------------------------------------------------------------------------
// Range answers through curl

struct CurlRangeCase {
    const char* name;
    std::optional<QString> range; // the whole header line after "Range:"
    int status;
    // First and last byte expected, both included; an answer with the whole file is 0 to 999.
    qint64 start;
    qint64 end;
};

class CurlRange : public MediaServer, public testing::WithParamInterface<CurlRangeCase> {};

TEST_P(CurlRange, AnswersWithTheRangeOrTheWholeFile) {
    const QUrl url = serve(clip_);
    QStringList arguments;
    if (GetParam().range) {
        // The text goes straight behind the colon, so the blanks in a case are part of what is
        // tested.
        arguments << QStringLiteral("-H") << QStringLiteral("Range:") + *GetParam().range;
    }
    const CurlAnswer answer = curl(url.toString(QUrl::FullyEncoded), arguments);
    ASSERT_EQ(answer.exitCode, 0);
    EXPECT_EQ(answer.status, GetParam().status);
    // Both ends are included, hence the + 1: the case 900 to 999 expects 100 bytes.
    const QByteArray expected =
        thousandBytes().sliced(GetParam().start, GetParam().end - GetParam().start + 1);
    EXPECT_EQ(sha256(answer.body), sha256(expected));
    EXPECT_EQ(answer.header("content-length"), QByteArray::number(expected.size()));
    if (GetParam().status == 206) {
        EXPECT_EQ(answer.header("content-range"), QStringLiteral("bytes %1-%2/1000")
                                                      .arg(GetParam().start)
                                                      .arg(GetParam().end)
                                                      .toLatin1());
    } else {
        // An ignored range must leave no trace: with status 200 the header has to be missing, not
        // just hold the full range.
        EXPECT_EQ(answer.header("content-range"), std::nullopt);
    }
    EXPECT_EQ(answer.header("content-type"), QByteArray("audio/ogg"));
    EXPECT_EQ(answer.header("accept-ranges"), QByteArray("bytes"));
    // The DLNA names exactly as renderers look them up.
    const QList<QPair<QByteArray, QByteArray>> dlna{
        {"transferMode.dlna.org", "Streaming"},
        {"contentFeatures.dlna.org",
         "DLNA.ORG_OP=01;DLNA.ORG_CI=0;DLNA.ORG_FLAGS=01700000000000000000000000000000"}};
    // Compares name and value exactly, unlike header(), which ignores case.
    for (const auto& header : dlna) {
        EXPECT_TRUE(answer.headers.contains(header)) << header.first.toStdString();
    }
}

// Larger than a 64-bit integer can hold, signed or not, so it shows what an overflowing number
// does. As an end or a suffix it counts as "very large" and is clamped to the file; as a start it
// makes the range ignored.
const QString k20Nines = QStringLiteral("99999999999999999999");

// One range that touches the file gives 206, cut to its 1000 bytes: 500-2000 becomes 500 to 999,
// and -100 starts at 1000 - 100 = 900. What is malformed, reversed, multiple, in another unit or
// wholly past the end is ignored and gives the full file with 200; no case expects 416.
// bytes=1000- is the border, since the last byte is 999.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurlRange,
    testing::Values(
        CurlRangeCase{"open_end", QStringLiteral(" bytes=0-"), 206, 0, 999},
        CurlRangeCase{"suffix_longer_than_the_file", QStringLiteral(" bytes=-5000"), 206, 0, 999},
        CurlRangeCase{"end_of_20_nines", QStringLiteral(" bytes=0-") + k20Nines, 206, 0, 999},
        CurlRangeCase{"suffix_of_20_nines", QStringLiteral(" bytes=-") + k20Nines, 206, 0, 999},
        CurlRangeCase{"end_clamped", QStringLiteral(" bytes=500-2000"), 206, 500, 999},
        CurlRangeCase{"from_100", QStringLiteral(" bytes=100-"), 206, 100, 999},
        CurlRangeCase{"last_100", QStringLiteral(" bytes=-100"), 206, 900, 999},
        CurlRangeCase{"blanks_around", QStringLiteral("   bytes=0-9  "), 206, 0, 9},
        CurlRangeCase{"none", std::nullopt, 200, 0, 999},
        CurlRangeCase{"no_numbers", QStringLiteral(" bytes=-"), 200, 0, 999},
        CurlRangeCase{"empty_suffix", QStringLiteral(" bytes=-0"), 200, 0, 999},
        CurlRangeCase{"start_at_the_length", QStringLiteral(" bytes=1000-"), 200, 0, 999},
        CurlRangeCase{"past_the_end", QStringLiteral(" bytes=5000-6000"), 200, 0, 999},
        CurlRangeCase{"reversed", QStringLiteral(" bytes=5-2"), 200, 0, 999},
        CurlRangeCase{"two_ranges", QStringLiteral(" bytes=0-1,5-9"), 200, 0, 999},
        CurlRangeCase{"unit_in_capitals", QStringLiteral(" BYTES=0-9"), 200, 0, 999},
        CurlRangeCase{"other_unit", QStringLiteral(" items=0-9"), 200, 0, 999},
        CurlRangeCase{"start_of_20_digits", QStringLiteral(" bytes=") + k20Nines + u'-', 200, 0,
                      999}),
    CaseName{});

TEST_F(MediaServer, HeadGivesTheSameHeadersWithoutABody) {
    const QUrl url = serve(clip_);
    for (const QByteArray& range : {QByteArray(), QByteArray("Range: bytes=-100\r\n")}) {
        // curl wants the header line without its \r\n, while the raw request below needs it, so
        // the line is trimmed just for curl.
        const QStringList header =
            range.isEmpty()
                ? QStringList()
                : QStringList{QStringLiteral("-H"), QString::fromLatin1(range.trimmed())};
        const CurlAnswer get = curl(url.toString(QUrl::FullyEncoded), header);
        const CurlAnswer head =
            curl(url.toString(QUrl::FullyEncoded), QStringList{QStringLiteral("--head")} + header);
        ASSERT_EQ(head.exitCode, 0);
        EXPECT_EQ(head.status, get.status);
        // Names, values and order are compared, so HEAD has to give the content-length that GET
        // gives, although no body follows.
        EXPECT_EQ(head.headers, get.headers);
        EXPECT_FALSE(get.body.isEmpty());

        // Nothing follows the head on the wire.
        RawClient client(*server_->port());
        // curl does not look for a body after HEAD, so a plain socket checks for one. "Connection:
        // close" lets receiveAll() end with the answer and not at the 5-second limit.
        ASSERT_TRUE(client.send("HEAD " + url.path().toLatin1() + " HTTP/1.1\r\n" + range +
                                "Connection: close\r\n\r\n"));
        const QByteArray answer = client.receiveAll();
        EXPECT_TRUE(answer.endsWith("\r\n\r\n")) << answer.toStdString();
        // One blank line, at the very end: the head is complete and neither a body nor a second
        // answer follows.
        EXPECT_EQ(answer.count("\r\n\r\n"), 1);
    }
}

TEST_F(MediaServer, OnlyTheTokensPathIsServedAndOnlyToGetAndHead) {
    const QUrl url = serve(clip_);
    const QString token = server_->token();

    // Sent to the right path with the token, so it is the method alone that is refused.
    const CurlAnswer post =
        curl(url.toString(QUrl::FullyEncoded), {QStringLiteral("-X"), QStringLiteral("POST"),
                                                QStringLiteral("-d"), QStringLiteral("x=1")});
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.header("allow"), QByteArray("GET, HEAD"));
    EXPECT_TRUE(post.body.isEmpty());

    EXPECT_EQ(curl(withPath(url, QStringLiteral("/other/"))).status, 404);
    EXPECT_EQ(curl(withPath(url, QStringLiteral("/"))).status, 404);
    // 15 of the 16 digits: the start of a token must not pass for the token.
    EXPECT_EQ(curl(withPath(url, QLatin1Char('/') + token.left(15) + QStringLiteral("/media.ogg")))
                  .status,
              404);
    // The token is written in lower case and compared with regard to case.
    EXPECT_EQ(curl(withPath(url, QLatin1Char('/') + token.toUpper() + QStringLiteral("/media.ogg")))
                  .status,
              404);

    // What follows the token is free: another name and a query still give the file.
    const CurlAnswer other =
        curl(withPath(url, QLatin1Char('/') + token + QStringLiteral("/x")) + QStringLiteral("?y"));
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(sha256(other.body), sha256(thousandBytes()));

    // A path that climbs out names no file: the token matches, so it is the media.
    const CurlAnswer climbing =
        curl(withPath(url, QLatin1Char('/') + token + QStringLiteral("/../../etc/passwd")),
             {QStringLiteral("--path-as-is")});
    // --path-as-is keeps curl from folding the /../ parts itself, so the server does get to see
    // them.
    EXPECT_EQ(climbing.status, 200);
    EXPECT_EQ(sha256(climbing.body), sha256(thousandBytes()));

    runTask(server_->stop());
    EXPECT_EQ(curl(url.toString(QUrl::FullyEncoded)).exitCode, 7); // connection refused
}

TEST_F(MediaServer, AnswersOnOneConnectionInTurnAndPipelined) {
    const QUrl url = serve(clip_);
    // curl keeps the connection for the second URL: it connects once.
    QProcess process;
    process.start(QStringLiteral("curl"),
                  {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                   QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                   QStringLiteral("%{num_connects} "), url.toString(QUrl::FullyEncoded),
                   url.toString(QUrl::FullyEncoded)});
    ASSERT_TRUE(process.waitForFinished(10000));
    // One number for each URL: 1 new connection for the first and 0 for the second, which used the
    // same one again.
    EXPECT_EQ(process.readAllStandardOutput(), "1 0 ");

    RawClient client(*server_->port());
    ASSERT_TRUE(client.connected());
    // Both requests leave in one write, so the second can be waiting before the first is answered.
    // It asks for the close, which lets receiveAll() end.
    ASSERT_TRUE(client.send(getRequest(url, "Range: bytes=0-9\r\n") +
                            getRequest(url, "Range: bytes=990-\r\nConnection: close\r\n")));
    const QByteArray both = client.receiveAll();
    // The search starts at 1 to pass over the status line at 0 and so finds the second answer.
    const qsizetype second = both.indexOf("HTTP/1.1 206", 1);
    ASSERT_GT(second, 0) << both.toStdString();
    // The first answer ends exactly where the second begins, with bytes 0 to 9 and nothing in
    // between.
    EXPECT_TRUE(both.first(second).endsWith(thousandBytes().first(10)));
    EXPECT_TRUE(both.sliced(second).contains("content-range: bytes 990-999/1000\r\n"));
    EXPECT_TRUE(both.endsWith(thousandBytes().sliced(990)));
}

TEST_F(MediaServer, ServesNothingButARegularFile) {
    const QUrl url = serve(clip_);
    // A FIFO in the file's place would hang a blocking open; a folder is not media.
    ASSERT_TRUE(QFile::remove(clip_));
    // The file is swapped after serve(), so the server has to look at what lies under the path on
    // every request and not just once at the start.
    ASSERT_EQ(::mkfifo(QFile::encodeName(clip_).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(curl(url.toString(QUrl::FullyEncoded)).status, 404);
    // Below curl's own limit of 5 seconds, so an open that hangs cannot pass as a slow answer.
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_TRUE(QFile::remove(clip_));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("clip.ogg")));
    EXPECT_EQ(curl(url.toString(QUrl::FullyEncoded)).status, 404);
    ASSERT_TRUE(QDir(dir_.path()).rmdir(QStringLiteral("clip.ogg")));
    EXPECT_EQ(curl(url.toString(QUrl::FullyEncoded)).status, 404);
}

TEST_F(MediaServer, TellsItsObserverWhatWasAskedAndAnswered) {
    QList<MediaRequestRecord> records;
    server_->setObserver([&records](const MediaRequestRecord& record) { records.append(record); });
    const QUrl url = serve(clip_);
    curl(url.toString(QUrl::FullyEncoded),
         {QStringLiteral("-H"), QStringLiteral("Range: bytes=5-")});
    curl(withPath(url, QStringLiteral("/nope")), {QStringLiteral("--head")});
    // curl can be done before the second record has been handed over, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return records.size() == 2; }));
    EXPECT_EQ(records[0].method, "GET");
    // The value alone, without the header's name and the blank.
    EXPECT_EQ(records[0].range, QByteArray("bytes=5-"));
    EXPECT_EQ(records[0].status, 206);
    EXPECT_EQ(records[1].method, "HEAD");
    // Nothing was sent, which is told apart from an empty header.
    EXPECT_EQ(records[1].range, std::nullopt);
    EXPECT_EQ(records[1].status, 404);
}

// ---------------------------------------------------------------------------------------------
// The URL, the token and the address

TEST_F(MediaServer, UrlNamesTheChosenAddressPortTokenAndLowerCasedExtension) {
    // The extension is in capitals here; the URL is expected to have it in lower case.
    const QString upper = dir_.filePath(QStringLiteral("Clip.MKV"));
    ASSERT_TRUE(QFile::copy(clip_, upper));
    const QUrl url = serve(upper);
    EXPECT_EQ(url.scheme(), QStringLiteral("http"));
    EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(server_->port());
    EXPECT_EQ(url.port(), *server_->port());
    EXPECT_EQ(url.path(), QLatin1Char('/') + server_->token() + QStringLiteral("/media.mkv"));
    // The type goes by the name: the bytes are still those of clip.ogg.
    EXPECT_EQ(server_->mimeType(), QStringLiteral("video/x-matroska"));
    EXPECT_EQ(server_->file(), upper);
    EXPECT_TRUE(server_->serving());
    EXPECT_EQ(curl(url.toString(QUrl::FullyEncoded)).header("content-type"),
              QByteArray("video/x-matroska"));

    // A dotted folder lends no extension; an odd one is percent-encoded and still served.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("a.b")));
    // The last dot of this path is in the folder's name, so a search over the whole path would
    // find the extension "b/clip".
    const QString bare = dir_.filePath(QStringLiteral("a.b/clip"));
    ASSERT_TRUE(QFile::copy(clip_, bare));
    const QUrl bareUrl = serve(bare);
    EXPECT_EQ(bareUrl.path(), QLatin1Char('/') + server_->token() + QStringLiteral("/media"));
    // The blank becomes %20, # becomes %23, % becomes %25 and é its two UTF-8 bytes, %C3%A9. Left
    // as it is, the # would cut the URL off as a fragment.
    const QString odd = dir_.filePath(QStringLiteral("clip.m #%k\u00e9"));
    ASSERT_TRUE(QFile::copy(clip_, odd));
    const QUrl oddUrl = serve(odd);
    EXPECT_EQ(oddUrl.path(QUrl::FullyEncoded),
              QLatin1Char('/') + server_->token() + QStringLiteral("/media.m%20%23%25k%C3%A9"));
    EXPECT_EQ(curl(oddUrl.toString(QUrl::FullyEncoded)).status, 200);
}

TEST_F(MediaServer, EveryServeHasANewTokenAndTheOldOneIsRefused) {
    const QRegularExpression sixteenHex(QStringLiteral("^[0-9a-f]{16}$"));
    // Before the first serve there is no token, and video/mp4 stands in as the type.
    EXPECT_TRUE(server_->token().isEmpty());
    EXPECT_EQ(server_->mimeType(), QStringLiteral("video/mp4"));
    const QUrl first = serve(clip_);
    const QString firstToken = server_->token();
    EXPECT_TRUE(sixteenHex.match(firstToken).hasMatch()) << firstToken.toStdString();
    EXPECT_FALSE(first.toString().contains(QLatin1Char('?')));

    const QUrl second = serve(clip_);
    EXPECT_TRUE(sixteenHex.match(server_->token()).hasMatch());
    EXPECT_NE(server_->token(), firstToken);
    QUrl old = second;
    // The old path on the new port: here it is the token that is refused. The next check uses the
    // first URL unchanged and finds its port closed.
    old.setPath(first.path());
    EXPECT_EQ(curl(old.toString(QUrl::FullyEncoded)).status, 404);
    EXPECT_EQ(curl(first.toString(QUrl::FullyEncoded)).exitCode, 7); // the old port is closed
    EXPECT_EQ(curl(second.toString(QUrl::FullyEncoded)).status, 200);

    // Stop forgets the file but keeps the token and type until the next serve.
    runTask(server_->stop());
    EXPECT_FALSE(server_->serving());
    EXPECT_EQ(server_->file(), std::nullopt);
    EXPECT_EQ(server_->port(), std::nullopt);
    EXPECT_TRUE(sixteenHex.match(server_->token()).hasMatch());
    EXPECT_EQ(server_->mimeType(), QStringLiteral("audio/ogg"));

    // Tokens are drawn afresh: no repeats, and every digit shows up.
    QSet<QString> tokens;
    QSet<QChar> digits;
    // 200 tokens have 3200 digits. With an even draw, the chance that one of the 16 digits is
    // missing is practically zero, so the two counts below do not fail by luck.
    for (int i = 0; i < 200; ++i) {
        const QString token = LocalMediaServer::newToken();
        tokens.insert(token);
        for (const QChar c : token) {
            digits.insert(c);
        }
    }
    EXPECT_EQ(tokens.size(), 200);
    EXPECT_EQ(digits.size(), 16);
}

TEST_F(MediaServer, ListensOnTheChosenAddressAlone) {
    const QUrl url = serve(clip_);
    RawClient chosen(*server_->port(), "127.0.0.1");
    EXPECT_TRUE(chosen.connected());
    // 127.0.0.2 reaches this machine too, but nothing listens there.
    RawClient other(*server_->port(), "127.0.0.2");
    EXPECT_FALSE(other.connected());
}

struct ListingCase {
    const char* name;
    // nullopt stands for a listing that failed, an empty list for a machine without interfaces;
    // both have to end without an address.
    NetworkAddresses::Listing listing;
    std::optional<QString> host;
    std::optional<QString> chosen;
};

QNetworkAddressEntry entryOf(const char* address) {
    QNetworkAddressEntry entry;
    entry.setIp(QHostAddress(QString::fromLatin1(address)));
    return entry;
}

class LanListing : public testing::TestWithParam<ListingCase> {};

TEST_P(LanListing, OffersIpv4AddressesOnly) {
    // Replaces the machine's addresses for the length of the test; the choice is a static
    // function, so no server is needed.
    FakeNetworkAddresses addresses(GetParam().listing);
    EXPECT_EQ(LocalMediaServer::_lanAddress(GetParam().host), GetParam().chosen);
}

// A machine with nothing but IPv6 is treated like one without a network, since the server offers
// IPv4 addresses alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanListing,
    testing::Values(
        ListingCase{"ipv6_first_is_passed_over",
                    QList<NetworkAddresses::Interface>{
                        {QStringLiteral("eth0"), {entryOf("2001:db8::5"), entryOf("192.168.1.5")}}},
                    std::nullopt, QStringLiteral("192.168.1.5")},
        ListingCase{
            "interfaces_in_order",
            QList<NetworkAddresses::Interface>{{QStringLiteral("wg0"), {entryOf("10.8.0.2")}},
                                               {QStringLiteral("eth0"), {entryOf("192.168.1.5")}}},
            QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.5")},
        ListingCase{
            "ipv6_only",
            QList<NetworkAddresses::Interface>{{QStringLiteral("eth0"), {entryOf("2001:db8::5")}}},
            std::nullopt, std::nullopt},
        ListingCase{"nothing", QList<NetworkAddresses::Interface>{}, std::nullopt, std::nullopt},
        ListingCase{"listing_failed", std::nullopt, std::nullopt, std::nullopt}),
    CaseName{});

TEST_F(MediaServer, WithoutALocalNetworkServeFailsAndBindsNothing) {
    // Covers the fixture's loopback listing, so the server finds no address to bind.
    FakeNetworkAddresses none(QList<NetworkAddresses::Interface>{});
    // Caught by hand and not with EXPECT_THROW, because the message is checked too.
    try {
        serve(clip_);
        ADD_FAILURE() << "served without an address";
    } catch (const SocketException& error) {
        EXPECT_STREQ(error.what(), "SocketException: no local network");
    }
    EXPECT_FALSE(server_->serving());
}

TEST_F(MediaServer, ServeCutShortByStopFails) {
    // Without a run already going, the serve below would have no old thread to wait for and could
    // finish before the stop.
    serve(clip_);
    // The second serve waits for the first run's thread; a stop meanwhile wins.
    auto serving = server_->serve(clip_, std::nullopt);
    // Both calls are made before either task is waited for, which puts the stop in the middle of
    // the serve.
    auto stopping = server_->stop();
    try {
        runTask(std::move(serving));
        ADD_FAILURE() << "the serve outlived the stop";
    } catch (const SocketException& error) {
        EXPECT_STREQ(error.what(), "SocketException: server stopped");
    }
    // The stop is waited for even though the serve has failed, so that serving() below is read
    // after it is complete.
    runTask(std::move(stopping));
    EXPECT_FALSE(server_->serving());
}

// ---------------------------------------------------------------------------------------------
// Limits and clients that misbehave

// A tokened range of the sparse file, fetched with curl, is answered well within a second or two.
void expectRangeAnsweredAtOnce(const QUrl& url) {
    QElapsedTimer clock;
    clock.start();
    const CurlAnswer range = curl(url.toString(QUrl::FullyEncoded),
                                  {QStringLiteral("-H"), QStringLiteral("Range: bytes=1000-1009")});
    EXPECT_EQ(range.status, 206);
    // The sparse file reads as zeros, and 1000-1009 is ten bytes with both ends counted.
    EXPECT_EQ(range.body, QByteArray(10, '\0'));
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(MediaServer, StalledReadersDoNotHoldUpAnotherRange) {
    // 256 MiB is far more than the socket buffers take, so a client that stops reading leaves the
    // server stuck in the middle of its answer.
    const QUrl url = serve(sparseFile(QStringLiteral("big.mkv"), 256 * 1024 * 1024));
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < 16; ++i) {
        stalled.push_back(std::make_unique<RawClient>(*server_->port()));
        ASSERT_TRUE(stalled.back()->connected());
        ASSERT_TRUE(stalled.back()->send(getRequest(url)));
        // A few bytes show that the answer has begun; from here on the client reads nothing more.
        EXPECT_FALSE(stalled.back()->receive(100).isEmpty());
    }
    // Makes sure that the 16 are still connected when the next client asks, or the test would
    // prove nothing.
    EXPECT_TRUE(waitUntil([&] { return server_->connectionCount() == 16; }));
    expectRangeAnsweredAtOnce(url);
}

TEST_F(MediaServer, ClientsQuittingMidBodyLeaveNoConnectionBehind) {
    const QUrl url = serve(sparseFile(QStringLiteral("big.mkv"), 256 * 1024 * 1024));
    for (int i = 0; i < 40; ++i) {
        RawClient client(*server_->port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(getRequest(url)));
        EXPECT_FALSE(client.receive(4096).isEmpty());
        // Every other client leaves with a forced reset, the rest through the plain close in the
        // destructor, so both ways are tried 20 times.
        if (i % 2 == 0) {
            client.quit();
        }
    }
    EXPECT_TRUE(waitUntil([&] { return server_->connectionCount() == 0; }))
        << server_->connectionCount();
    // After the 40 clients the server still has to answer a new one.
    EXPECT_EQ(curl(url.toString(QUrl::FullyEncoded),
                   {QStringLiteral("-H"), QStringLiteral("Range: bytes=-10")})
                  .status,
              206);
}

TEST_F(MediaServer, StopCutsOpenStreamsAtOnce) {
    const QUrl url = serve(sparseFile(QStringLiteral("big.mkv"), 256 * 1024 * 1024));
    RawClient first(*server_->port());
    RawClient second(*server_->port());
    ASSERT_TRUE(first.send(getRequest(url)));
    ASSERT_TRUE(second.send(getRequest(url, "Range: bytes=1000-\r\n")));
    // Both streams are under way before the stop, so it has something to cut.
    EXPECT_FALSE(first.receive(100).isEmpty());
    EXPECT_FALSE(second.receive(100).isEmpty());

    QElapsedTimer clock;
    clock.start();
    // Fails if the stop takes longer than a second, as it would when waiting for clients that do
    // not read.
    runTask(server_->stop(), milliseconds(1000));
    // Bytes sent before the stop may still lie in the buffers, so they are read away until the end
    // shows.
    EXPECT_TRUE(first.drainsToTheEnd());
    EXPECT_TRUE(second.drainsToTheEnd());
    EXPECT_LT(clock.elapsed(), 1000);
    // A new connection to the old port is refused: the stop closes the listening socket too.
    EXPECT_FALSE(RawClient(quint16(url.port()), "127.0.0.1").connected());
}

TEST_F(MediaServer, DestroyingTheServerCutsItsStreams) {
    const QUrl url = serve(sparseFile(QStringLiteral("big.mkv"), 256 * 1024 * 1024));
    RawClient client(*server_->port());
    ASSERT_TRUE(client.send(getRequest(url)));
    EXPECT_FALSE(client.receive(100).isEmpty());
    // No stop() comes first: the destructor alone has to end the stream.
    server_.reset();
    EXPECT_TRUE(client.drainsToTheEnd());
}

TEST_F(MediaServer, ClientsWithoutTheTokenCannotKeepAReceiverOut) {
    const QUrl url = serve(sparseFile(QStringLiteral("big.mkv"), 64 * 1024 * 1024));
    // Taken from the server, so the test fills the slots exactly even if the default changes.
    const int slots = server_->limits().connections;
    // Keep-alive requests for other paths: each gets its 404, and the connection closes.
    std::vector<std::unique_ptr<RawClient>> tokenless;
    for (int i = 0; i < slots; ++i) {
        tokenless.push_back(std::make_unique<RawClient>(*server_->port()));
        ASSERT_TRUE(tokenless.back()->send(
            "GET /nothing/here HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n"));
    }
    // They asked for keep-alive, so the end of receiveAll() shows that the server closed the
    // connection against their wish.
    for (const auto& client : tokenless) {
        const QByteArray answer = client->receiveAll();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 404 ")) << answer.constData();
        EXPECT_TRUE(answer.contains("connection: close\r\n")) << answer.constData();
    }
    // Heads that never end, in every slot.
    std::vector<std::unique_ptr<RawClient>> halfHeads;
    for (int i = 0; i < slots; ++i) {
        halfHeads.push_back(std::make_unique<RawClient>(*server_->port()));
        // The path has the right token, but the blank line that ends a head is missing, so the
        // request is not complete and earns no trust.
        ASSERT_TRUE(halfHeads.back()->send("GET " + url.path().toLatin1() + " HTTP/1.1\r\n"));
    }
    // The slots have to be full before the timed request, or it could walk into a free one.
    ASSERT_TRUE(waitUntil([&] { return server_->connectionCount() == slots; }))
        << server_->connectionCount();

    // Well below the 5 s head limit of the half heads: their grace made the room.
    expectRangeAnsweredAtOnce(url);
}

TEST_F(MediaServer, FiftyParallelReadersAllComplete) {
    const QUrl url = serve(sparseFile(QStringLiteral("film.mkv"), 256 * 1024 * 1024));
    // Each reads 16 MiB at 4 MiB/s, more than the socket buffers hold: all 50 want a connection
    // at once, more than the server's slots.
    std::vector<std::unique_ptr<QProcess>> readers;
    for (int i = 0; i < 50; ++i) {
        // A QProcess can be neither copied nor moved, so the vector holds pointers.
        auto reader = std::make_unique<QProcess>();
        reader->start(QStringLiteral("curl"),
                      {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("60"),
                       QStringLiteral("--limit-rate"), QStringLiteral("4M"), QStringLiteral("-r"),
                       QStringLiteral("0-16777215"), QStringLiteral("-o"),
                       QStringLiteral("/dev/null"), QStringLiteral("-w"),
                       QStringLiteral("%{http_code} %{size_download}"),
                       url.toString(QUrl::FullyEncoded)});
        readers.push_back(std::move(reader));
    }
    for (int i = 0; i < 50; ++i) {
        QProcess& reader = *readers[std::size_t(i)];
        // The readers run side by side, so waiting in turn costs no extra time. 90 seconds is more
        // than curl's own 60, so a slow reader ends with an exit code of its own.
        ASSERT_TRUE(reader.waitForFinished(90000)) << "reader " << i;
        EXPECT_EQ(reader.exitCode(), 0) << "reader " << i;
        // The range 0-16777215 has 16 x 1024 x 1024 = 16777216 bytes with both ends counted.
        EXPECT_EQ(reader.readAllStandardOutput(), "206 16777216") << "reader " << i;
    }
}

// The same fixture with limits small enough to be hit within a fraction of a second: two
// connections, a head of 1024 bytes and waits of 200 to 300 ms.
class LimitedMediaServer : public MediaServer {
protected:
    void SetUp() override {
        MediaServer::SetUp();
        limits_.connections = 2;
        limits_.headBytes = 1024;
        limits_.firstHead = milliseconds(300);
        limits_.head = milliseconds(300);
        limits_.idle = milliseconds(300);
        limits_.untrustedGrace = milliseconds(200);
        // The limits are handed over at construction, so changing limits_ means making a new
        // server; this has to happen before serve().
        server_ = std::make_unique<LocalMediaServer>(limits_);
    }
};

TEST_F(LimitedMediaServer, AHeadTooLongIsRefusedWith400) {
    const QUrl url = serve(clip_);
    RawClient client(*server_->port());
    // The X-Long header alone has 2000 bytes, past the 1024 allowed.
    ASSERT_TRUE(client.send("GET " + url.path().toLatin1() +
                            " HTTP/1.1\r\nX-Long: " + QByteArray(2000, 'a') + "\r\n\r\n"));
    const QByteArray answer = client.receiveAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 Bad Request\r\n")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("connection: close\r\n"));

    // Well under the length limit, so this 400 is for the form of the request and not for its
    // size.
    RawClient garbage(*server_->port());
    ASSERT_TRUE(garbage.send("\x16\x03\x01 not HTTP\r\n\r\n"));
    EXPECT_TRUE(garbage.receiveAll().startsWith("HTTP/1.1 400 "));
}

TEST_F(LimitedMediaServer, ASlowHeadAndAnIdleConnectionAreClosed) {
    const QUrl url = serve(clip_);
    // Started before the client connects, so the time measured includes the server's full 300 ms;
    // the lower bound of 250 leaves room for coarse timers.
    QElapsedTimer clock;
    clock.start();
    RawClient slow(*server_->port());
    ASSERT_TRUE(slow.send("GET " + url.path().toLatin1() + " HTTP/1.1\r\n"));
    EXPECT_EQ(slow.receiveAll(), QByteArray()); // closed without an answer
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);

    RawClient kept(*server_->port());
    ASSERT_TRUE(kept.send(getRequest(url, "Range: bytes=0-9\r\n")));
    clock.restart();
    // The client did not ask for a close, so receiveAll() comes back when the server ends the idle
    // connection. That is how the test can time the limit.
    const QByteArray answer = kept.receiveAll();
    EXPECT_TRUE(answer.endsWith(thousandBytes().first(10)));
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_TRUE(waitUntil([&] { return server_->connectionCount() == 0; }));
}

// Reads one answer of a kept connection: its head and the 10 bytes of the range asked for.
bool receivesTenBytes(RawClient& client) {
    // The connection stays open, so the end of the stream cannot mark the end of the answer; the
    // ten known bytes do. Head and body may come in several pieces. False when the server closes
    // or 5 seconds pass without data.
    QByteArray answer;
    while (!answer.endsWith(thousandBytes().first(10))) {
        const QByteArray some = client.receive(4096);
        if (some.isEmpty()) {
            return false;
        }
        answer += some;
    }
    return true;
}

TEST_F(LimitedMediaServer, ANewcomerWaitsWhileEverySlotHoldsAReceiver) {
    // With 20 seconds of idle time the two receivers keep their slots for the whole test. The
    // server from SetUp() has the short limit, so it is replaced.
    limits_.idle = milliseconds(20000);
    server_ = std::make_unique<LocalMediaServer>(limits_);
    const QUrl url = serve(clip_);
    RawClient first(*server_->port());
    RawClient second(*server_->port());
    // A finished answer to a request with the token makes each of them a receiver, which the grace
    // for unproven connections does not touch.
    for (RawClient* receiver : {&first, &second}) {
        ASSERT_TRUE(receiver->send(getRequest(url, "Range: bytes=0-9\r\n")));
        ASSERT_TRUE(receivesTenBytes(*receiver));
    }
    RawClient third(*server_->port());
    ASSERT_TRUE(third.connected()); // queued by the kernel, not accepted
    ASSERT_TRUE(third.send(getRequest(url, "Range: bytes=0-9\r\nConnection: close\r\n")));
    // 600 ms is three times the grace of 200 ms: if that applied to receivers, the third would
    // have been let in by now.
    EXPECT_FALSE(third.readableWithin(milliseconds(600)));
    EXPECT_EQ(server_->connectionCount(), 2);

    // Frees one of the two slots, and the request that has been waiting since then is answered.
    first.close();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(third.receiveAll().endsWith(thousandBytes().first(10)));
    EXPECT_LT(clock.elapsed(), 2000);
    // The receiver that stayed keeps its connection.
    ASSERT_TRUE(second.send(getRequest(url, "Range: bytes=0-9\r\n")));
    EXPECT_TRUE(receivesTenBytes(second));
}

TEST_F(LimitedMediaServer, ConnectionsWithoutTheTokenGiveUpTheirSlotsToANewcomer) {
    // Their head limit is far off: only the grace can free the slots.
    limits_.firstHead = milliseconds(20000);
    server_ = std::make_unique<LocalMediaServer>(limits_);
    const QUrl url = serve(clip_);
    // One client sends nothing and the other half a head; neither has shown the token in a
    // complete request.
    RawClient idle(*server_->port());
    RawClient half(*server_->port());
    ASSERT_TRUE(half.send("GET " + url.path().toLatin1() + " HTTP/1.1\r\n"));
    // Both slots are taken before the newcomer arrives, so it has to wait for one.
    ASSERT_TRUE(waitUntil([&] { return server_->connectionCount() == 2; }));
    RawClient receiver(*server_->port());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(receiver.send(getRequest(url, "Range: bytes=0-9\r\nConnection: close\r\n")));
    EXPECT_TRUE(receiver.receiveAll().endsWith(thousandBytes().first(10)));
    // The grace is 200 ms and the head limit 20 seconds, so an answer within 2 seconds can come
    // from the grace alone.
    EXPECT_LT(clock.elapsed(), 2000);
    // drainsToTheEnd() gives up after 5 seconds without data, well before the head limit, so true
    // means that the grace closed the connection.
    EXPECT_TRUE(idle.drainsToTheEnd());
    EXPECT_TRUE(half.drainsToTheEnd());
}

} // namespace
