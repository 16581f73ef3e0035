// UPnP against real peers in the private test network (minidlna with a folder of 1,000 songs,
// gmediarender), from the release build:
//     tests/peers/in_test_network.sh build/release/bench/upnp_bench
// Prints p50 and p95 over 20 runs, in milliseconds, of
//  - discovery: from the first M-SEARCH sent to minidlna's description fetched and parsed
//    (goal: at most 1 s); the description is fetched as soon as its LOCATION arrives;
//  - browsing: a 1,000-item folder paged to its end (goal: at most 500 ms).

#include "app/network/upnp.h"
#include "app/network/upnp_names.h"
#include "bench/bench_figures.h"
#include "peers/upnp_peers.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using std::chrono::milliseconds;
using testing_support::runTask;
using testing_support::UpnpPeers;
using testing_support::waitUntil;

namespace {

using bench::Figures;
using bench::figures;

constexpr int kRuns = 20;
constexpr int kFolderItems = 1000;

// Fetches and parses the description, then notes the time.
QCoro::Task<void> describeAndNote(QUrl url, const QElapsedTimer* clock, double* doneMs) {
    const QList<UpnpDevice> devices = co_await Upnp::describe(url);
    if (!devices.isEmpty()) {
        *doneMs = static_cast<double>(clock->nsecsElapsed()) / 1e6;
    }
}

// One search; the milliseconds from its first send to minidlna described, or -1.
double timeDiscovery(const QUrl& server) {
    QElapsedTimer clock;
    double doneMs = -1;
    std::vector<QCoro::Task<void>> fetches;
    UpnpSearchOptions options;
    options.sends = 1;
    options.listen = milliseconds(300);
    options.onLocation = [&](const QUrl& url) {
        if (url == server) {
            fetches.push_back(describeAndNote(url, &clock, &doneMs));
        }
    };
    clock.start();
    runTask(Upnp::discover(UpnpNames::mediaServer, options));
    waitUntil([&] { return doneMs >= 0; }, milliseconds(5000));
    return doneMs;
}

// Pages the folder to its end; the milliseconds it took, or -1 when it did not give every item.
double timeBrowse(const UpnpDevice& device, const QString& folder) {
    QElapsedTimer clock;
    clock.start();
    qsizetype items = 0;
    qint64 start = 0;
    for (;;) {
        const DlnaPage page = runTask(Upnp::browsePage(device, folder, start));
        items += page.entries.size();
        if (!page.hasMore) {
            break;
        }
        start = page.nextStart;
    }
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return items == kFolderItems ? elapsed : -1;
}

void print(const char* measure, const std::vector<double>& samples, double goalMs) {
    const Figures f = figures(samples);
    std::printf("%-44s %8.1f %8.1f %10.0f %s\n", measure, f.p50, f.p95, goalMs,
                f.p95 <= goalMs ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qgetenv("VEXALUNE_TEST_NETWORK") != "1") {
        std::fprintf(stderr, "run through tests/peers/in_test_network.sh\n");
        return 77;
    }
    UpnpPeers peers;
    const QString failure = peers.start(kFolderItems);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the peers did not start: %s\n", qPrintable(failure));
        return 1;
    }

    std::vector<double> discovery;
    std::vector<double> browsing;
    for (int i = 0; i < kRuns; ++i) {
        const double found = timeDiscovery(peers.serverDescription());
        const double paged = timeBrowse(peers.server(), peers.songsId());
        if (found < 0 || paged < 0) {
            std::fprintf(stderr, "run %d failed (discovery %.1f, browse %.1f)\n", i, found, paged);
            return 1;
        }
        discovery.push_back(found);
        browsing.push_back(paged);
    }

    std::printf("%-44s %8s %8s %10s\n", "measure (ms, 20 runs)", "p50", "p95", "goal");
    print("first send to minidlna described", discovery, 1000);
    print("1,000-item folder browsed to its end", browsing, 500);
    const QString stopped = peers.stop();
    if (!stopped.isEmpty()) {
        std::fprintf(stderr, "the peers did not stop cleanly: %s\n", qPrintable(stopped));
        return 1;
    }
    return 0;
}
