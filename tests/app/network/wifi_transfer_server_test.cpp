// The Wi-Fi upload server: its names, folders, routes, address and token as tables, and the
// server over real HTTP on loopback with curl and raw sockets: the page, the bad-request stop,
// uploads stored under free names, refusals (415, 411, 413) that write nothing, an upload cut at
// half, two uploads of one name at once, and a stop during an upload.

#include "app/network/socket_exception.h"
#include "app/network/wifi_transfer_route.h"
#include "app/network/wifi_transfer_server.h"
#include "app/network/wifi_transfer_upload.h"
#include "support/case_name.h"
#include "support/fake_network_addresses.h"
#include "support/run_task.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

using testing_support::CaseName;
using testing_support::FakeNetworkAddresses;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// ---- names, folders, routes, addresses ----

struct NameCase {
    // name becomes the test's name. An uploaded value of nullopt is a request without a name, and
    // a stored value of nullopt is a refusal.
    const char* name;
    std::optional<QString> uploaded;
    std::optional<QString> stored;
};

class SafeName : public testing::TestWithParam<NameCase> {};

TEST_P(SafeName, StoresOnlyMediaNamesCleanedForTheFileSystem) {
    EXPECT_EQ(WifiTransferServer::safeName(GetParam().uploaded), GetParam().stored);
}

// What follows the last slash or backslash counts, and its extension must be a known media type. A
// base that begins with a dot is replaced, so "../../.bashrc.mp3" leaves ".bashrc.mp3" and ends as
// "download.mp3". A name that is nothing but an extension is refused instead. Each unsuitable
// character turns into one underscore, so the bell and the tab give two.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeName,
    testing::Values(NameCase{"plain_video", u"film.mp4"_qs, u"film.mp4"_qs},
                    NameCase{"extension_lowered", u"Song.MP3"_qs, u"Song.mp3"_qs},
                    NameCase{"folder_parts_dropped", u"a/b/clip.mkv"_qs, u"clip.mkv"_qs},
                    NameCase{"backslash_parts_dropped", u"C:\\Users\\me\\song.flac"_qs,
                             u"song.flac"_qs},
                    NameCase{"climbing_out_dropped", u"../../.bashrc.mp3"_qs, u"download.mp3"_qs},
                    NameCase{"only_dots", u"....mp4"_qs, u"download.mp4"_qs},
                    NameCase{"colon_and_question", u"a:b?c.mp4"_qs, u"a_b_c.mp4"_qs},
                    NameCase{"control_characters", u"bell\u0007\ttab.ogg"_qs, u"bell__tab.ogg"_qs},
                    NameCase{"not_media", u"notes.txt"_qs, std::nullopt},
                    NameCase{"no_extension", u"movie"_qs, std::nullopt},
                    NameCase{"extension_alone", u".mp4"_qs, std::nullopt},
                    NameCase{"dots_alone", u".."_qs, std::nullopt},
                    NameCase{"ends_in_slash", u"film.mp4/"_qs, std::nullopt},
                    NameCase{"empty", u""_qs, std::nullopt},
                    NameCase{"none", std::nullopt, std::nullopt}),
    CaseName{});

TEST(WifiTransferFolders, AudioGoesToMusicAndTheRestToVideosUnderTheProductFolder) {
    // Without a storage root the folders come from the desktop's standard locations.
    WifiTransferServer::setStorageRoot({});
    EXPECT_EQ(WifiTransferServer::publicDirectoryFor(u"a.mp3"_qs),
              QStandardPaths::writableLocation(QStandardPaths::MusicLocation) + u"/Vexalune"_qs);
    EXPECT_EQ(WifiTransferServer::publicDirectoryFor(u"a.mkv"_qs),
              QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + u"/Vexalune"_qs);

    WifiTransferServer::setStorageRoot(u"/storage/emulated/0"_qs);
    // The upper-case extension shows that the choice of folder ignores case.
    EXPECT_EQ(WifiTransferServer::publicDirectoryFor(u"A.OPUS"_qs),
              u"/storage/emulated/0/Music/Vexalune"_qs);
    EXPECT_EQ(WifiTransferServer::publicDirectoryFor(u"a.webm"_qs),
              u"/storage/emulated/0/Movies/Vexalune"_qs);
    // The root is static, so it is cleared again for the tests that follow.
    WifiTransferServer::setStorageRoot({});
}

TEST(WifiTransferFreeNames, NumbersFollowTheBaseAndKeepTheExtension) {
    // Number 1 stands for the plain name, so counting up from 1 tries the unchanged name first.
    EXPECT_EQ(WifiTransferUpload::candidateName(u"film.mp4"_qs, 1), u"film.mp4"_qs);
    EXPECT_EQ(WifiTransferUpload::candidateName(u"film.mp4"_qs, 2), u"film (2).mp4"_qs);
    // Only the last dot starts the extension; the earlier one stays in the base, ahead of the
    // number.
    EXPECT_EQ(WifiTransferUpload::candidateName(u"a.b.mp3"_qs, 3), u"a.b (3).mp3"_qs);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(WifiTransferUpload::unusedPath(dir.path(), u"film.mp4"_qs),
              dir.filePath(u"film.mp4"_qs));
    // Opening for writing creates the files and leaves them empty. An empty file takes a name just
    // as a full one does, so the next free number is 3.
    for (const QString& name : {u"film.mp4"_qs, u"film (2).mp4"_qs}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(WifiTransferUpload::unusedPath(dir.path(), u"film.mp4"_qs),
              dir.filePath(u"film (3).mp4"_qs));
}

struct RouteCase {
    const char* name;
    QByteArray method;
    QByteArray path;
    WifiTransferRoute route;
};

class Routes : public testing::TestWithParam<RouteCase> {};

TEST_P(Routes, GoByMethodAndPathSegments) {
    // The token is fixed here, so the table can hold near misses of it.
    EXPECT_EQ(wifiTransferRoute(GetParam().method, GetParam().path, "k7m2pq"), GetParam().route);
}

// The first path segment decides. With the exact token, the request is the page, an upload or
// notFound; with any other first segment it is forbidden, except for the exact favicon path. The
// difference matters because the server counts forbidden requests towards its stop but not these
// notFound ones. The near misses differ by one character, a length or the case.
INSTANTIATE_TEST_SUITE_P(
    Table, Routes,
    testing::Values(
        RouteCase{"page", "GET", "/k7m2pq/", WifiTransferRoute::page},
        RouteCase{"page_without_slash", "GET", "/k7m2pq", WifiTransferRoute::page},
        RouteCase{"head_of_page", "HEAD", "/k7m2pq/", WifiTransferRoute::notFound},
        RouteCase{"upload", "PUT", "/k7m2pq/upload", WifiTransferRoute::upload},
        RouteCase{"upload_by_post", "POST", "/k7m2pq/upload", WifiTransferRoute::notFound},
        RouteCase{"get_of_upload", "GET", "/k7m2pq/upload", WifiTransferRoute::notFound},
        RouteCase{"deeper_upload", "PUT", "/k7m2pq/upload/x", WifiTransferRoute::notFound},
        RouteCase{"other_file", "GET", "/k7m2pq/x", WifiTransferRoute::notFound},
        RouteCase{"favicon", "GET", "/favicon.ico", WifiTransferRoute::favicon},
        RouteCase{"favicon_under_token", "GET", "/k7m2pq/favicon.ico", WifiTransferRoute::notFound},
        RouteCase{"root", "GET", "/", WifiTransferRoute::forbidden},
        RouteCase{"wrong_token", "GET", "/k7m2pr/", WifiTransferRoute::forbidden},
        RouteCase{"token_prefix", "GET", "/k7m2p/", WifiTransferRoute::forbidden},
        RouteCase{"token_longer", "GET", "/k7m2pqq/", WifiTransferRoute::forbidden},
        RouteCase{"token_other_case", "GET", "/K7M2PQ/", WifiTransferRoute::forbidden},
        RouteCase{"empty_first_segment", "GET", "//k7m2pq/", WifiTransferRoute::forbidden},
        RouteCase{"no_path", "GET", "", WifiTransferRoute::forbidden},
        RouteCase{"favicon_deeper", "GET", "/favicon.ico/x", WifiTransferRoute::forbidden}),
    CaseName{});

QNetworkAddressEntry ipEntry(const char* address) {
    QNetworkAddressEntry entry;
    entry.setIp(QHostAddress(QString::fromLatin1(address)));
    return entry;
}

// A listing of nullopt means the interfaces could not be read, which is distinct from an empty
// list; both must give no address.
struct AddressCase {
    const char* name;
    NetworkAddresses::Listing listing;
    std::optional<QString> address;
};

class LanAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(LanAddress, IsTheFirstIpv4OfTheFirstLanInterface) {
    // _lanAddress is static and takes no listing, so the fake has to stay alive while it is
    // called.
    FakeNetworkAddresses addresses(GetParam().listing);
    EXPECT_EQ(WifiTransferServer::_lanAddress(), GetParam().address);
}

using Interfaces = QList<NetworkAddresses::Interface>;

// Interfaces for mobile data and tunnels are passed over by name although they carry IPv4
// addresses, even when they come first. On eth0 the IPv6 entry is skipped and the search goes on
// within the same interface to 10.0.0.7.
INSTANTIATE_TEST_SUITE_P(
    Table, LanAddress,
    testing::Values(AddressCase{"wifi", Interfaces{{u"wlan0"_qs, {ipEntry("192.168.1.20")}}},
                                u"192.168.1.20"_qs},
                    AddressCase{"mobile_data_and_tunnel_skipped",
                                Interfaces{{u"rmnet_data0"_qs, {ipEntry("10.1.1.1")}},
                                           {u"tun0"_qs, {ipEntry("10.8.0.2")}},
                                           {u"wlan0"_qs, {ipEntry("192.168.1.20")}}},
                                u"192.168.1.20"_qs},
                    AddressCase{
                        "ipv6_skipped",
                        Interfaces{{u"eth0"_qs, {ipEntry("2001:db8::5"), ipEntry("10.0.0.7")}}},
                        u"10.0.0.7"_qs},
                    AddressCase{"only_a_tunnel", Interfaces{{u"ppp0"_qs, {ipEntry("10.64.0.1")}}},
                                std::nullopt},
                    AddressCase{"nothing", Interfaces{}, std::nullopt},
                    AddressCase{"listing_failed", std::nullopt, std::nullopt}),
    CaseName{});

TEST(WifiTransferToken, HasSixCharactersThatCannotBeMistakenForEachOther) {
    // Leaves out i, l, o, 0 and 1, which are easily misread when an address is typed by hand. The
    // remaining 31 characters give 31^6, about 887 million, tokens.
    const QString alphabet = u"abcdefghjkmnpqrstuvwxyz23456789"_qs;
    QSet<QString> tokens;
    for (int i = 0; i < 200; ++i) {
        const QString token = WifiTransferServer::newToken();
        ASSERT_EQ(token.size(), 6);
        for (QChar c : token) {
            EXPECT_TRUE(alphabet.contains(c)) << token.toStdString();
        }
        tokens.insert(token);
    }
    // With that many tokens even one repeat among 200 is very unlikely, so the limit leaves ample
    // room for chance.
    EXPECT_GT(tokens.size(), 190); // drawn at random, not from a short cycle
}

// ---- the server over real HTTP ----

QByteArray sha256(const QByteArray& bytes) {
    // As hex, so a mismatch prints readably instead of as megabytes of file content.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Bytes that differ everywhere, so a lost or doubled chunk shows in the hash.
QByteArray patterned(qsizetype size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // A generator modulo 2^32 through unsigned wraparound. The same seed always gives the same
    // bytes, and tests use different seeds so that swapped files are noticed.
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of such a generator repeat after a short
        // period.
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

// The defaults stand for a curl that did not finish. A status of 0 with another exit code means
// curl ended without an HTTP answer.
struct CurlAnswer {
    int exitCode = -1;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// curl with the arguments on the URL; the status, the content type and the body.
CurlAnswer curl(const QString& url, QStringList arguments = {}) {
    QTemporaryDir dir;
    // The body goes to a file so that standard output holds nothing but the status and type. The
    // folder disappears on return, so the body is read before that.
    const QString body = dir.filePath(u"body"_qs);
    arguments << u"-s"_qs << u"--max-time"_qs << u"20"_qs << u"-o"_qs << body << u"-w"_qs
              << u"%{http_code} %{content_type}"_qs << url;
    QProcess process;
    process.start(u"curl"_qs, arguments);
    CurlAnswer answer;
    // Longer than curl's own limit of 20 seconds, so normally curl gives up first and its exit
    // code is known.
    if (!process.waitForFinished(30000)) {
        return answer;
    }
    answer.exitCode = process.exitCode();
    const QByteArray written = process.readAllStandardOutput();
    answer.status = written.split(' ').value(0).toInt();
    // Cut at the first space only, since the type may contain one: "200 text/html; charset=utf-8"
    // gives 200 and "text/html; charset=utf-8".
    answer.contentType = written.mid(written.indexOf(' ') + 1);
    QFile file(body);
    if (file.open(QIODevice::ReadOnly)) {
        answer.body = file.readAll();
    }
    return answer;
}

// A plain blocking client socket, for clients curl cannot play: those that stop halfway or
// send two uploads side by side.
class RawClient {
public:
    explicit RawClient(quint16 port) {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Limits each receive to 10 seconds, so a server that stays silent makes status() give 0
        // instead of hanging the test.
        const timeval limit{10, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
        // Only recorded, because a constructor cannot use ASSERT; tests can ask connected().
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    }
    ~RawClient() { ::close(socket_); }
    // The object owns its descriptor, and a copy would close it a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // One call may take only part of the bytes, so this loops until all are handed over.
    // MSG_NOSIGNAL turns a connection closed by the server into a false result; without it SIGPIPE
    // would end the test program.
    bool send(const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t done = ::send(socket_, bytes.constData() + sent,
                                        size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (done <= 0) {
                return false;
            }
            sent += done;
        }
        return true;
    }
    // The status of the answer that comes, 0 when none comes.
    int status() {
        char buffer[512];
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        // In "HTTP/1.1 200 OK" the status takes the three characters from index 9, so more than 12
        // bytes are needed. A timeout, a closed connection and a reset all give 0. A single
        // receive is expected to bring the whole status line.
        return got > 12 ? QByteArray(buffer, int(got)).mid(9, 3).toInt() : 0;
    }
    // Closes with a reset, as a browser tab that is closed does.
    void quit() {
        // Lingering switched on with a time of zero makes close drop the connection with a reset
        // instead of an orderly end.
        const linger cut{1, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &cut, sizeof cut);
        ::close(socket_);
        // Keeps the destructor from closing a descriptor number that may have been given to
        // something else by then.
        socket_ = -1;
    }

private:
    int socket_ = -1;
    bool connected_ = false;
};

// The name is inserted as it stands, so it must already suit a URL. The length is merely declared:
// tests send fewer bytes after it to keep an upload open.
QByteArray uploadHead(const QString& token, const QByteArray& name, qint64 length) {
    return "PUT /" + token.toLatin1() + "/upload?name=" + name +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(length) +
           "\r\n\r\n";
}

// A server on loopback storing into a temporary folder, with what it reported.
class WifiTransfer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        makeServer({});
    }

    // Also used by tests that need other limits; they stop the running server first. The ASSERT
    // leaves only this function, so url_ stays unchanged when the start fails.
    void makeServer(WifiTransferLimits limits) {
        server_ = std::make_unique<WifiTransferServer>(
            [root = dir_.path()](const QString& name) {
                // Matching the lower-case extension is enough, because the chooser is given the
                // cleaned name: "Song.MP3" arrives as "Song.mp3".
                return root + (name.endsWith(u".mp3"_qs) ? u"/Music"_qs : u"/Movies"_qs);
            },
            [this](const QString& file) { received_.append(file); }, [this] { ++stopped_; },
            std::move(limits));
        // Set before start, which picks the address to bind.
        server_->setLanAddressForTesting([] { return u"127.0.0.1"_qs; });
        const std::optional<QString> url = runTask(server_->start());
        ASSERT_TRUE(url.has_value());
        url_ = *url;
    }

    QString music() const { return dir_.filePath(u"Music"_qs); }
    QString movies() const { return dir_.filePath(u"Movies"_qs); }
    QString uploadUrl(const QString& name) const {
        // Encoding carries slashes, spaces and question marks as part of the name, so the server's
        // own cleaning is what gets tested.
        return url_ + u"upload?name="_qs + QString::fromLatin1(QUrl::toPercentEncoding(name));
    }
    QString root() const { return url_.left(url_.indexOf(u'/', 7)); }
    // The files in the folder, names only; none when it does not exist.
    static QStringList files(const QString& folder) {
        // Hidden files are included so that a leftover under a dotted name would show. In this
        // order "X (2).mp3" comes before "X.mp3", since a space sorts before a dot.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QByteArray contents(const QString& path) const {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString source(const QString& name, const QByteArray& bytes) {
        const QString path = sources_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Each call reuses the same source file; the name the server sees comes from the URL alone.
    CurlAnswer upload(const QString& name, const QByteArray& bytes, QStringList extra = {}) {
        return curl(uploadUrl(name),
                    QStringList{u"-T"_qs, source(u"upload.bin"_qs, bytes)} + extra);
    }

    QTemporaryDir dir_;
    QTemporaryDir sources_;
    std::unique_ptr<WifiTransferServer> server_;
    QString url_;
    QStringList received_;
    int stopped_ = 0;
};

TEST_F(WifiTransfer, PageUrlIsTheLanAddressPortAndTokenOnly) {
    EXPECT_EQ(url_, u"http://127.0.0.1:"_qs + QString::number(*server_->port()) + u'/' +
                        server_->token() + u'/');
    // Bound to the chosen address alone: another loopback address finds no listener.
    const CurlAnswer other = curl(u"http://127.0.0.2:"_qs + QString::number(*server_->port()) +
                                  u'/' + server_->token() + u'/');
    EXPECT_EQ(other.status, 0);
}

TEST_F(WifiTransfer, ServesThePageWithOrWithoutItsSlashAndNothingElse) {
    // chopped(1) removes the final slash.
    for (const QString& url : {url_, url_.chopped(1)}) {
        const CurlAnswer page = curl(url);
        EXPECT_EQ(page.status, 200) << url.toStdString();
        EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
        EXPECT_TRUE(page.body.contains("<title>Vexalune</title>"));
        EXPECT_TRUE(page.body.contains("Drop files, or click to choose"));
    }
    EXPECT_EQ(curl(url_, {u"--head"_qs}).status, 404);
    EXPECT_EQ(curl(url_ + u"upload"_qs).status, 404);
    // A refused request with a body gets its answer, not a reset.
    const QString body = source(u"body.bin"_qs, patterned(3 * 1024 * 1024, 12));
    // The empty Expect header stops curl from asking first, so the 3 MiB are sent at once. The
    // server must read them before closing, or the reset could overtake its 404.
    EXPECT_EQ(curl(url_ + u"upload/x"_qs, {u"-T"_qs, body, u"-H"_qs, u"Expect:"_qs}).status, 404);
    EXPECT_EQ(curl(root() + u"/favicon.ico"_qs).status, 404);
    EXPECT_EQ(curl(root() + u"/"_qs).status, 403);
    // The 404 answers above used the right token or the favicon path, so they leave the count
    // alone.
    EXPECT_EQ(server_->badRequests(), 1); // the root only; the favicon never counts
}

TEST_F(WifiTransfer, ReceivesOnAThreadNicerThanTheOneThatStartedIt) {
    // Once the page is served the HTTP thread is running and has set its own priority.
    ASSERT_EQ(curl(url_).status, 200);
    std::optional<int> serverNice;
    // Linux lists each thread of the process here as a folder named by its thread id, and comm
    // holds the thread's name.
    const QDir tasks(u"/proc/self/task"_qs);
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + u"/comm"_qs));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "wifi transfer") {
            // getpriority may return -1 as a valid nice value, so only errno, cleared beforehand,
            // tells a failure apart.
            errno = 0;
            const int nice = ::getpriority(PRIO_PROCESS, id_t(task.toInt()));
            ASSERT_EQ(errno, 0);
            serverNice = nice;
        }
    }
    ASSERT_TRUE(serverNice.has_value()) << "no thread named \"wifi transfer\"";
    const int ours = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    // Five steps nicer than this thread, capped at 19, the highest nice value: 0 gives 5, and 16
    // gives 19.
    EXPECT_EQ(*serverNice, std::min(19, ours + 5));
}

TEST_F(WifiTransfer, TheThirtiethWrongAddressStopsTheServerAndTellsTheScreen) {
    // Each round sends one request that counts and one that does not, so 58 requests leave the
    // count at 29, one short of the limit.
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(curl(root() + u"/guess"_qs + QString::number(i) + u'/').status, 403);
        EXPECT_EQ(curl(root() + u"/favicon.ico"_qs).status, 404);
    }
    EXPECT_EQ(server_->badRequests(), 29);
    // Gives a stop queued too early the chance to be delivered, so that the checks below would
    // notice it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server_->running());
    EXPECT_EQ(curl(url_).status, 200);
    EXPECT_EQ(stopped_, 0);

    EXPECT_EQ(curl(root() + u"/guess29/"_qs).status, 403); // answered before the stop
    // The callback reaches this thread through the event loop, so it has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return stopped_ == 1; }));
    EXPECT_FALSE(server_->running());
    EXPECT_EQ(curl(url_).status, 0); // nobody listens any more

    // Starting again makes a new address: the old page URL is gone for good.
    const QString old = url_;
    const std::optional<QString> again = runTask(server_->start());
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, old);
    // A restart begins with a fresh allowance of wrong requests.
    EXPECT_EQ(server_->badRequests(), 0);
    EXPECT_EQ(curl(*again).status, 200);
    // Starting again reports no further stop; the single one from before remains.
    EXPECT_EQ(stopped_, 1);
}

TEST_F(WifiTransfer, StoresUploadsUnderFreeNamesWithTheirExactBytes) {
    const QByteArray first = patterned(300000, 1);
    const QByteArray second = patterned(70000, 2);
    EXPECT_EQ(upload(u"Song.MP3"_qs, first).status, 200);
    EXPECT_EQ(upload(u"Song.MP3"_qs, second).status, 200);
    // Both kinds of slash separate folders, so "clip: one?.mkv" is left, and the colon and
    // question mark become underscores.
    EXPECT_EQ(upload(u"dir/sub\\clip: one?.mkv"_qs, patterned(1000, 3)).status, 200);

    EXPECT_EQ(files(music()), (QStringList{u"Song (2).mp3"_qs, u"Song.mp3"_qs}));
    EXPECT_EQ(sha256(contents(music() + u"/Song.mp3"_qs)), sha256(first));
    EXPECT_EQ(sha256(contents(music() + u"/Song (2).mp3"_qs)), sha256(second));
    EXPECT_EQ(files(movies()), QStringList{u"clip_ one_.mkv"_qs});
    // The answers can reach curl before the reports reach this thread, so wait for all three.
    // Their order is that of the uploads.
    ASSERT_TRUE(waitUntil([&] { return received_.size() == 3; }));
    EXPECT_EQ(received_, (QStringList{music() + u"/Song.mp3"_qs, music() + u"/Song (2).mp3"_qs,
                                      movies() + u"/clip_ one_.mkv"_qs}));
}

TEST_F(WifiTransfer, RefusedUploadsWriteNothing) {
    struct Refusal {
        const char* name;
        QString url;
        QStringList arguments;
        int status;
    };
    const QString body = source(u"body.bin"_qs, patterned(5000, 4));
    // A name that is absent or not media is refused with 415, whether the body comes at once or
    // curl waits for permission to send it. A chunked body declares no length that could be
    // compared with the free space, hence 411.
    const QList<Refusal> refusals{
        {"not media", uploadUrl(u"notes.txt"_qs), {u"-T"_qs, body}, 415},
        {"extension alone", uploadUrl(u".mp4"_qs), {u"-T"_qs, body}, 415},
        {"no name", url_ + u"upload"_qs, {u"-T"_qs, body}, 415},
        {"not media, waiting to send",
         uploadUrl(u"notes.txt"_qs),
         {u"-T"_qs, body, u"-H"_qs, u"Expect: 100-continue"_qs},
         415},
        {"no declared length",
         uploadUrl(u"a.mp4"_qs),
         {u"-T"_qs, body, u"-H"_qs, u"Transfer-Encoding: chunked"_qs},
         411},
    };
    for (const Refusal& refusal : refusals) {
        EXPECT_EQ(curl(refusal.url, refusal.arguments).status, refusal.status) << refusal.name;
    }
    // Not even an empty file that reserves the name may be left.
    EXPECT_EQ(files(movies()), QStringList());
    EXPECT_EQ(files(music()), QStringList());
    // The connection stays usable after a 415 whose body was read: the page still comes.
    EXPECT_EQ(curl(url_).status, 200);
    // Delivers any report still queued, so the empty list below means that none was sent.
    QCoreApplication::processEvents();
    EXPECT_TRUE(received_.isEmpty());
    // These requests carry the right token, so refusing them does not bring the server closer to
    // its stop.
    EXPECT_EQ(server_->badRequests(), 0);
}

TEST_F(WifiTransfer, AnUploadLargerThanTheFreeSpaceIsRefusedBeforeWriting) {
    WifiTransferLimits limits;
    limits.spaceMargin = 1000;
    // 5000 bytes free less the margin of 1000 leaves 4000: an upload of exactly 4000 bytes passes
    // and one of 4001 is refused.
    limits.freeSpace = [](const QString&) { return std::optional<qint64>(1000 + 4000); };
    // The server from SetUp is stopped before makeServer replaces it, since the limits are given
    // at construction.
    runTask(server_->stop());
    makeServer(std::move(limits));

    EXPECT_EQ(upload(u"fits.mp4"_qs, patterned(4000, 5)).status, 200);
    EXPECT_EQ(upload(u"too large.mp4"_qs, patterned(4001, 6)).status, 413);
    EXPECT_EQ(files(movies()), QStringList{u"fits.mp4"_qs});
}

TEST_F(WifiTransfer, ADiskThatFillsDuringAnUploadEndsItAndRemovesThePartialFile) {
    WifiTransferLimits limits;
    limits.spaceMargin = 1000;
    // At this interval the 2 MiB upload passes 32 points where the space can be looked at again.
    limits.spaceCheckEvery = 64 * 1024;
    // Room for the declared length at first; then other writers take it all.
    auto reads = std::make_shared<std::atomic<int>>(0);
    // The first question gets 100 MiB, which lets the upload begin. Later ones get 500 bytes,
    // below the margin of 1000, which ends it. The counter is shared and atomic because the
    // server's thread asks while the test reads it.
    limits.freeSpace = [reads](const QString&) {
        return std::optional<qint64>(++*reads <= 1 ? 100LL * 1024 * 1024 : 500);
    };
    runTask(server_->stop());
    makeServer(std::move(limits));

    EXPECT_EQ(upload(u"big.mp4"_qs, patterned(2 * 1024 * 1024, 7)).status, 413);
    // The partial file may be removed only after the answer has gone out, so this waits.
    ASSERT_TRUE(waitUntil([&] { return files(movies()).isEmpty(); }));
    // At least two questions show that the refusal came from a check during the upload and not
    // from the one before it.
    EXPECT_GE(reads->load(), 2);
}

TEST_F(WifiTransfer, AConnectionCutAtHalfLeavesNoFileBehind) {
    const QByteArray body = patterned(200000, 8);
    RawClient client(*server_->port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(uploadHead(server_->token(), "half.mp4", body.size())));
    // Sends 100000 of the 200000 declared bytes, so the server goes on waiting for the rest.
    ASSERT_TRUE(client.send(body.first(body.size() / 2)));
    // The half arrived and was written to the temporary file alone.
    ASSERT_TRUE(waitUntil(
        [&] { return QFileInfo(movies() + u"/half.part.mp4"_qs).size() == body.size() / 2; }));
    // An upload uses two files: an empty one that reserves the final name and the .part file that
    // takes the bytes.
    EXPECT_EQ(files(movies()), (QStringList{u"half.mp4"_qs, u"half.part.mp4"_qs}));
    EXPECT_EQ(QFileInfo(movies() + u"/half.mp4"_qs).size(), 0); // only the name is held

    client.quit();
    EXPECT_TRUE(waitUntil([&] { return files(movies()).isEmpty(); }));
    // The lost connection harms neither the server nor its other clients.
    EXPECT_EQ(curl(url_).status, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(received_.isEmpty());
}

TEST_F(WifiTransfer, TwoUploadsOfOneNameAtOnceNeverShareAFile) {
    const QByteArray a = patterned(150000, 9);
    const QByteArray b = patterned(150000, 10);
    RawClient first(*server_->port());
    RawClient second(*server_->port());
    ASSERT_TRUE(first.send(uploadHead(server_->token(), "X.mp3", a.size()) + a.first(1000)));
    // Waits for the first upload's two files before the second begins, so it is certain which of
    // them holds the plain name.
    ASSERT_TRUE(waitUntil([&] { return files(music()).size() == 2; }));
    ASSERT_TRUE(second.send(uploadHead(server_->token(), "X.mp3", b.size()) + b.first(1000)));
    // Both are being written at the same time, each to a file of its own.
    ASSERT_TRUE(waitUntil([&] { return files(music()).size() == 4; }));
    EXPECT_EQ(files(music()),
              (QStringList{u"X (2).mp3"_qs, u"X (2).part.mp3"_qs, u"X.mp3"_qs, u"X.part.mp3"_qs}));
    // The second upload finishes first on purpose: each keeps the name it reserved at its start,
    // whatever the order of finishing.
    ASSERT_TRUE(second.send(b.sliced(1000)));
    ASSERT_TRUE(first.send(a.sliced(1000)));
    // A blocking receive works here because the server answers on its own thread.
    EXPECT_EQ(first.status(), 200);
    EXPECT_EQ(second.status(), 200);

    EXPECT_EQ(files(music()), (QStringList{u"X (2).mp3"_qs, u"X.mp3"_qs}));
    EXPECT_EQ(sha256(contents(music() + u"/X.mp3"_qs)), sha256(a));
    EXPECT_EQ(sha256(contents(music() + u"/X (2).mp3"_qs)), sha256(b));
}

TEST_F(WifiTransfer, AStopDuringAnUploadCutsItAndRemovesItsFiles) {
    RawClient client(*server_->port());
    // Declares 100000 bytes and sends 1000, so the stop meets an upload that is still open.
    ASSERT_TRUE(client.send(uploadHead(server_->token(), "cut.mkv", 100000) + patterned(1000, 11)));
    ASSERT_TRUE(waitUntil([&] { return files(movies()).size() == 2; }));
    runTask(server_->stop());
    EXPECT_FALSE(server_->running());
    // Checked without waiting: stop must not complete before the interrupted upload has removed
    // both files.
    EXPECT_EQ(files(movies()), QStringList());
    EXPECT_EQ(client.status(), 0); // cut, no answer
}

TEST(WifiTransferStart, WithoutALanAddressBindsNothing) {
    // Must outlive the start below, which looks up the interfaces through it. The server needs no
    // callbacks because it never gets as far as receiving.
    FakeNetworkAddresses none(Interfaces{});
    WifiTransferServer server({}, {}, {});
    EXPECT_EQ(runTask(server.start()), std::nullopt);
    EXPECT_FALSE(server.running());
}

TEST(WifiTransferStart, AnAddressThatCannotBeBoundFailsWithASocketError) {
    WifiTransferServer server({}, {}, {});
    server.setLanAddressForTesting([] { return u"192.0.2.1"_qs; }); // not this machine's
    // Having no address is an ordinary result, given as nullopt, while failing to bind one that
    // was found is an error. After either, the server must not count as running.
    EXPECT_THROW(runTask(server.start()), SocketException);
    EXPECT_FALSE(server.running());
}

} // namespace
