// The local media server against nginx on loopback, from the release build:
//     build/release/bench/media_server_bench
// nginx comes from scripts/install-bench-peers.sh; without it the bench says so and measures
// our server alone. Both serve the same 100 MB file of random bytes; the rounds alternate
// between the two servers and each figure is the median of its rounds.
//  - full GET: one client fetching the whole file on new connections, in MB/s (goal: at least
//    0.9 times nginx);
//  - 16 readers: 16 clients at once, each asking for "bytes=N-" at a random N and closing after
//    8 MiB, in MB/s all together (goal: at least 0.9 times nginx);
//  - first byte: from connect to the first byte of the body of 200 ranges on new connections,
//    while 16 other clients read whole files at 4 MB/s each; p50 and p95 in ms (goal: p95 at
//    most 5 ms).

#include "app/network/local_media_server.h"
#include "app/platform/network_addresses.h"
#include "bench/bench_figures.h"
#include "bench/nginx_peer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 kFileBytes = 100 * 1000 * 1000;
constexpr int kRounds = 9;
constexpr int kFullGets = 8;
constexpr int kReaders = 16;
constexpr int kReadsEach = 4;
constexpr qint64 kReadBytes = 8 * 1024 * 1024;
constexpr int kFirstByteRanges = 200;
constexpr int kFirstByteRounds = 3;
constexpr double kPacedBytesPerSecond = 4e6;

struct Server {
    const char* name;
    quint16 port;
    QByteArray path;
};

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

int connectTo(quint16 port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// One request on a new connection: reads at most maxBody bytes of the body (all of it when
// negative) and closes. Gives the body bytes read; firstByte is set when the first arrived.
// pace, when above 0, holds the reading to that many bytes a second.
qint64 fetch(const Server& server, const QByteArray& range, qint64 maxBody,
             std::optional<Clock::time_point>* firstByte = nullptr, double pace = 0,
             const std::atomic<bool>* stop = nullptr) {
    const int socket = connectTo(server.port);
    if (socket < 0) {
        return -1;
    }
    const QByteArray request = "GET " + server.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                               (range.isEmpty() ? QByteArray() : "Range: " + range + "\r\n") +
                               "Connection: close\r\n\r\n";
    if (::send(socket, request.constData(), size_t(request.size()), MSG_NOSIGNAL) !=
        request.size()) {
        ::close(socket);
        return -1;
    }
    static thread_local std::vector<char> buffer(256 * 1024);
    const size_t chunk = pace > 0 ? 64 * 1024 : buffer.size();
    QByteArray head;
    qint64 body = 0;
    qint64 length = -1;
    const Clock::time_point start = Clock::now();
    while (!(stop && stop->load())) {
        const ssize_t got = ::recv(socket, buffer.data(), chunk, 0);
        if (got <= 0) {
            break;
        }
        qint64 bodyBytes = got;
        if (length < 0) {
            head.append(buffer.data(), got);
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                continue;
            }
            const qsizetype at = head.toLower().indexOf("content-length: ");
            length = at < 0 ? 0 : head.mid(at + 16, head.indexOf('\r', at) - at - 16).toLongLong();
            bodyBytes = head.size() - end - 4;
        }
        if (bodyBytes > 0 && firstByte && !*firstByte) {
            *firstByte = Clock::now();
            break;
        }
        body += bodyBytes;
        if ((maxBody >= 0 && body >= maxBody) || body >= length) {
            break;
        }
        if (pace > 0) {
            const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(double(body) / pace));
            std::this_thread::sleep_until(due);
        }
    }
    ::close(socket);
    return body;
}

double fullGet(const Server& server) {
    const Clock::time_point start = Clock::now();
    qint64 bytes = 0;
    for (int i = 0; i < kFullGets; ++i) {
        bytes += fetch(server, {}, -1);
    }
    return double(bytes) / 1e6 / seconds(Clock::now() - start);
}

double manyReaders(const Server& server, std::mt19937_64& random) {
    std::vector<qint64> offsets;
    std::uniform_int_distribution<qint64> offset(0, kFileBytes - kReadBytes);
    for (int i = 0; i < kReaders * kReadsEach; ++i) {
        offsets.push_back(offset(random));
    }
    std::atomic<qint64> bytes{0};
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            for (int i = 0; i < kReadsEach; ++i) {
                const qint64 at = offsets[size_t(r * kReadsEach + i)];
                bytes += fetch(server, "bytes=" + QByteArray::number(at) + '-', kReadBytes);
            }
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    return double(bytes.load()) / 1e6 / seconds(Clock::now() - start);
}

// Milliseconds to the first body byte of each range, beside paced readers.
std::vector<double> firstBytes(const Server& server, std::mt19937_64& random) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                fetch(server, {}, -1, nullptr, kPacedBytesPerSecond, &stop);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::uniform_int_distribution<qint64> offset(0, kFileBytes - 65536);
    std::vector<double> waits;
    for (int i = 0; i < kFirstByteRanges; ++i) {
        const qint64 at = offset(random);
        std::optional<Clock::time_point> first;
        const Clock::time_point start = Clock::now();
        fetch(server, "bytes=" + QByteArray::number(at) + '-' + QByteArray::number(at + 65535), -1,
              &first);
        if (first) {
            waits.push_back(seconds(*first - start) * 1000);
        }
    }
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    return waits;
}

// Spins the event loop until the task is done.
template <class T> T await(QCoro::Task<T> task) {
    std::optional<T> value;
    auto runner = [&]() -> QCoro::Task<void> { value = co_await std::move(task); }();
    while (!value) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return std::move(*value);
}

void await(QCoro::Task<void> task) {
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
    }();
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
}

bool writeRandomFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    std::vector<quint32> block(1024 * 1024 / 4);
    for (qint64 written = 0; written < kFileBytes;) {
        QRandomGenerator::global()->fillRange(block.data(), block.size());
        const qint64 size = std::min<qint64>(qint64(block.size() * 4), kFileBytes - written);
        if (file.write(reinterpret_cast<const char*>(block.data()), size) != size) {
            return false;
        }
        written += size;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifndef NDEBUG
    std::printf("note: not an optimised build; run it from build/release\n");
#endif
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("www"))) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString media = dir.filePath(QStringLiteral("www/media.mp4"));
    if (!writeRandomFile(media)) {
        std::fprintf(stderr, "cannot write the media file\n");
        return 1;
    }

    // Our server on loopback, as the one LAN address.
    QNetworkAddressEntry loopback;
    loopback.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
    NetworkAddresses::setListingForTesting([loopback] {
        return NetworkAddresses::Listing(
            QList<NetworkAddresses::Interface>{{QStringLiteral("lo"), {loopback}}});
    });
    LocalMediaServer local;
    const QUrl url = await(local.serve(media, QStringLiteral("127.0.0.1")));
    std::vector<Server> servers{
        {"vexalune", quint16(url.port()), url.path(QUrl::FullyEncoded).toLatin1()}};

    bench::NginxPeer nginx;
    if (bench::NginxPeer::installed()) {
        const quint16 port = bench::freeLoopbackPort();
        // A plain static file server.
        const QString failure =
            nginx.start(dir.path(), port,
                        QStringLiteral("  sendfile on;\n"
                                       "  tcp_nopush off;\n"
                                       "  types { video/mp4 mp4; }\n"
                                       "  server { listen 127.0.0.1:%1; root %2/www; }\n")
                            .arg(QString::number(port), dir.path()));
        if (failure.isEmpty()) {
            servers.push_back({"nginx", port, "/media.mp4"});
        } else {
            std::printf("nginx did not start (%s): measuring Vexalune's server alone\n",
                        qPrintable(failure));
        }
    }

    std::mt19937_64 random(20240611);
    std::vector<std::vector<double>> full(servers.size()), readers(servers.size());
    std::vector<std::vector<double>> p50(servers.size()), p95(servers.size());
    // Warm the page cache once, then alternate which server goes first.
    fetch(servers[0], {}, -1);
    for (int round = 0; round < kRounds; ++round) {
        for (size_t k = 0; k < servers.size(); ++k) {
            const size_t s = (k + size_t(round)) % servers.size();
            full[s].push_back(fullGet(servers[s]));
            readers[s].push_back(manyReaders(servers[s], random));
        }
    }
    for (int round = 0; round < kFirstByteRounds; ++round) {
        for (size_t k = 0; k < servers.size(); ++k) {
            const size_t s = (k + size_t(round)) % servers.size();
            const bench::Figures waits = bench::figures(firstBytes(servers[s], random));
            p50[s].push_back(waits.p50);
            p95[s].push_back(waits.p95);
        }
    }

    std::printf("%-10s %14s %16s %14s %14s\n", "server", "full GET MB/s", "16 readers MB/s",
                "1st byte p50", "1st byte p95");
    for (size_t s = 0; s < servers.size(); ++s) {
        std::printf("%-10s %14.0f %16.0f %11.2f ms %11.2f ms\n", servers[s].name,
                    bench::median(full[s]), bench::median(readers[s]), bench::median(p50[s]),
                    bench::median(p95[s]));
    }
    bool met = bench::median(p95[0]) <= 5.0;
    std::printf("goal first byte p95 <= 5 ms: %.2f ms %s\n", bench::median(p95[0]),
                met ? "met" : "MISSED");
    if (servers.size() > 1) {
        const double fullRatio = bench::median(full[0]) / bench::median(full[1]);
        const double readersRatio = bench::median(readers[0]) / bench::median(readers[1]);
        std::printf("goal full GET >= 0.9x nginx: %.2fx %s\n", fullRatio,
                    fullRatio >= 0.9 ? "met" : "MISSED");
        std::printf("goal 16 readers >= 0.9x nginx: %.2fx %s\n", readersRatio,
                    readersRatio >= 0.9 ? "met" : "MISSED");
        met = met && fullRatio >= 0.9 && readersRatio >= 0.9;
    }
    await(local.stop());
    NetworkAddresses::setListingForTesting({});
    return met ? 0 : 2;
}
