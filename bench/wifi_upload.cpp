// The Wi-Fi upload server against nginx's WebDAV PUT on loopback:
//     build/release/bench/wifi_upload
// nginx comes from scripts/install-bench-peers.sh; without it the bench says so and measures our
// server alone. curl sends the same files to both (PUT with a declared length); each server
// writes them to a temporary file in its folder and renames it, as ours does. The rounds
// alternate between the two servers, and each figure is the median of its rounds.
//  - one upload of 1 GB, in MB/s (goal: at least 0.9 times nginx);
//  - 8 uploads of 100 MB at once, in MB/s all together (goal: at least 0.9 times nginx);
//  - the UI thread's longest stall while our server receives (goal: at most 10 ms), beside the
//    time it ran and the time it waited for a CPU, and the same while nginx receives: the
//    server does no work on the UI thread, so a stall beyond the floor is the scheduler's
//    wait on a loaded machine.
// The sources are sparse files (read as zeros without touching the disk); the stored copies are
// real and removed after each round.

#include "app/network/wifi_transfer_server.h"
#include "bench/bench_figures.h"
#include "bench/heartbeat.h"
#include "bench/nginx_peer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kLargeBytes = 1000LL * 1000 * 1000;
constexpr qint64 kParallelBytes = 100LL * 1000 * 1000;
constexpr int kParallel = 8;
constexpr int kRounds = 3;

struct Target {
    const char* name;
    // The URL that stores a file of that name.
    std::function<QString(const QString& name)> url;
    QString folder; // where the stored files land
};

// Milliseconds the UI thread has run and waited, runnable, for a CPU (the kernel's schedstat):
// a stall while it waited is the machine's load, not work of ours.
struct SchedulerTimes {
    double running = 0;
    double waiting = 0;
};

SchedulerTimes uiThreadTimes() {
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QList<QByteArray> fields = file.readAll().split(' ');
    return {fields.value(0).toDouble() / 1e6, fields.value(1).toDouble() / 1e6};
}

QString sparseFile(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
    }
    return path;
}

void empty(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        dir.remove(name);
    }
}

// Sends every (file, name) at once with curl, each from a thread of its own (so starting and
// reaping the clients costs the UI thread nothing), turning the event loop meanwhile; the
// seconds until the last ended, or none when one failed.
std::optional<double> upload(const Target& target,
                             const std::vector<std::pair<QString, QString>>& files) {
    std::vector<std::thread> clients;
    std::vector<int> statuses(files.size(), 0);
    std::atomic<int> running{int(files.size())};
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    for (size_t i = 0; i < files.size(); ++i) {
        const QStringList arguments{
            QStringLiteral("-s"), QStringLiteral("-o"),           QStringLiteral("/dev/null"),
            QStringLiteral("-w"), QStringLiteral("%{http_code}"), QStringLiteral("-T"),
            files[i].first,       target.url(files[i].second)};
        clients.emplace_back([arguments, &status = statuses[i], &running, &loop] {
            QProcess curl;
            curl.start(QStringLiteral("curl"), arguments);
            if (curl.waitForFinished(-1) && curl.exitCode() == 0) {
                status = curl.readAllStandardOutput().toInt();
            }
            if (--running == 0) {
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            }
        });
    }
    // Only the event loop runs here, as in the program: the heartbeat's ticks and the server's
    // reports.
    loop.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    for (std::thread& client : clients) {
        client.join();
    }
    for (const int status : statuses) {
        if (status < 200 || status > 299) {
            std::fprintf(stderr, "%s: an upload failed (HTTP %d)\n", target.name, status);
            return std::nullopt;
        }
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("sources"));
    const QString ours = dir.filePath(QStringLiteral("ours"));
    QDir().mkpath(sources);
    QDir().mkpath(ours);

    WifiTransferServer server([ours](const QString&) { return ours; }, {}, {});
    server.setLanAddressForTesting([] { return QStringLiteral("127.0.0.1"); });
    std::optional<QString> page;
    bool started = false;
    auto starting = [&]() -> QCoro::Task<void> {
        page = co_await server.start();
        started = true;
    }();
    while (!started) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    if (!page) {
        std::fprintf(stderr, "the Wi-Fi upload server did not start\n");
        return 1;
    }
    std::vector<Target> targets{{"Vexalune",
                                 [base = *page](const QString& name) {
                                     return base + QStringLiteral("upload?name=") + name;
                                 },
                                 ours}};

    bench::NginxPeer nginx;
    if (bench::NginxPeer::installed()) {
        const quint16 port = bench::freeLoopbackPort();
        const QString nginxDir = dir.filePath(QStringLiteral("nginx"));
        QDir().mkpath(nginxDir + QStringLiteral("/www"));
        // Its WebDAV module stores PUTs under www, writing a temporary file and renaming it.
        const QString failure = nginx.start(nginxDir, port,
                                            QStringLiteral("  server {\n"
                                                           "    listen 127.0.0.1:%1;\n"
                                                           "    root %2/www;\n"
                                                           "    client_max_body_size 0;\n"
                                                           "    location / { dav_methods PUT; }\n"
                                                           "  }\n")
                                                .arg(QString::number(port), nginxDir));
        if (failure.isEmpty()) {
            targets.push_back(
                {"nginx",
                 [port](const QString& name) {
                     return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(name);
                 },
                 nginxDir + QStringLiteral("/www")});
        } else {
            std::printf("nginx did not start (%s): measuring Vexalune's server alone\n",
                        qPrintable(failure));
        }
    }

    const std::vector<std::pair<QString, QString>> large{
        {sparseFile(sources + QStringLiteral("/large.mp4"), kLargeBytes),
         QStringLiteral("large.mp4")}};
    std::vector<std::pair<QString, QString>> parallel;
    for (int i = 0; i < kParallel; ++i) {
        const QString name = QStringLiteral("part%1.mp4").arg(i);
        parallel.push_back({sparseFile(sources + u'/' + name, kParallelBytes), name});
    }

    const std::vector<std::pair<QString, QString>>* batches[] = {&large, &parallel};
    std::vector<std::vector<double>> largeRates(targets.size());
    std::vector<std::vector<double>> parallelRates(targets.size());
    // The longest stall while each server receives, and how long the UI thread ran and waited
    // for a CPU meanwhile: nginx's rounds give the floor of this machine and client, with our
    // server idle.
    std::vector<double> stalls(targets.size(), 0);
    std::vector<SchedulerTimes> scheduler(targets.size());
    bench::Heartbeat heartbeat;
    for (int round = 0; round < kRounds; ++round) {
        for (size_t t = 0; t < targets.size(); ++t) {
            for (const std::vector<std::pair<QString, QString>>* batch : batches) {
                const SchedulerTimes before = uiThreadTimes();
                heartbeat.start();
                const std::optional<double> seconds = upload(targets[t], *batch);
                stalls[t] = std::max(stalls[t], heartbeat.stop());
                const SchedulerTimes after = uiThreadTimes();
                scheduler[t].running += after.running - before.running;
                scheduler[t].waiting += after.waiting - before.waiting;
                if (!seconds) {
                    return 1;
                }
                const qint64 bytes =
                    qint64(batch->size()) * (batch == &large ? kLargeBytes : kParallelBytes);
                (batch == &large ? largeRates : parallelRates)[t].push_back(double(bytes) / 1e6 /
                                                                            *seconds);
                empty(targets[t].folder);
            }
        }
    }

    for (size_t t = 0; t < targets.size(); ++t) {
        std::printf("%-9s 1 GB upload: %7.0f MB/s   8 x 100 MB at once: %7.0f MB/s\n",
                    targets[t].name, bench::median(largeRates[t]), bench::median(parallelRates[t]));
    }
    for (size_t t = 0; t < targets.size(); ++t) {
        std::printf("UI thread during %s's uploads: longest stall %.1f ms, ran %.0f ms, waited "
                    "for a CPU %.0f ms\n",
                    targets[t].name, stalls[t], scheduler[t].running, scheduler[t].waiting);
    }
    std::printf("goal UI thread's longest stall during our uploads <= 10 ms: %.1f ms %s\n",
                stalls[0], stalls[0] <= 10 ? "met" : "MISSED");
    if (targets.size() > 1) {
        const double largeRatio = bench::median(largeRates[0]) / bench::median(largeRates[1]);
        const double parallelRatio =
            bench::median(parallelRates[0]) / bench::median(parallelRates[1]);
        std::printf("goal 1 GB upload >= 0.9x nginx: %.2fx %s\n", largeRatio,
                    largeRatio >= 0.9 ? "met" : "MISSED");
        std::printf("goal 8 parallel uploads >= 0.9x nginx: %.2fx %s\n", parallelRatio,
                    parallelRatio >= 0.9 ? "met" : "MISSED");
    }
    return 0;
}
