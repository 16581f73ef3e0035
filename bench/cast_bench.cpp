// Chromecast against avahi-daemon and our own Cast receiver in the private test network, from
// the release build:
//     tests/peers/in_test_network.sh build/release/bench/cast_bench
// Prints p50 and p95, in milliseconds, of
//  - discovery: from the first mDNS query sent to avahi's receiver found (10 runs; goal: at most
//    1 s);
//  - start: connect, TLS handshake, LAUNCH and LOAD until the receiver reports PLAYING (20 runs;
//    goal: at most 300 ms);
//  - pause: PAUSE sent until the receiver's MEDIA_STATUS arrives (200 runs; goal: at most
//    20 ms).

#include "app/network/cast_names.h"
#include "app/network/chromecast_discovery.h"
#include "app/network/chromecast_exception.h"
#include "app/network/chromecast_session.h"
#include "bench/bench_figures.h"
#include "peers/avahi_peer.h"
#include "support/fake_cast_receiver.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using std::chrono::milliseconds;
using testing_support::AvahiPeer;
using testing_support::FakeCastReceiver;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

using bench::elapsedMs;
using bench::Figures;
using bench::figures;

constexpr int kDiscoveryRuns = 10;
constexpr int kStartRuns = 20;
constexpr int kPauseRuns = 200;

const QUrl kUrl(QStringLiteral("http://127.0.0.1:8080/0123456789abcdef/media.mp4"));

// One search with a single query; the milliseconds until avahi's receiver is found, or -1.
double timeDiscovery() {
    QElapsedTimer clock;
    double foundMs = -1;
    ChromecastSearchOptions options;
    options.sends = 1;
    options.listen = milliseconds(1500);
    options.onDevice = [&](const ChromecastDevice& device) {
        if (device.name == AvahiPeer::friendlyName && foundMs < 0) {
            foundMs = elapsedMs(clock);
        }
    };
    clock.start();
    runTask(ChromecastDiscovery::discover(options));
    return foundMs;
}

// One start to PLAYING against a new receiver connection; the milliseconds it took, or -1.
double timeStart(const FakeCastReceiver& receiver) {
    ChromecastSession session(receiver.device());
    QElapsedTimer clock;
    clock.start();
    double startedMs = -1;
    try {
        runTask(session.start(kUrl, QStringLiteral("video/mp4"), milliseconds(0),
                              QStringLiteral("Benchmark")));
        startedMs = elapsedMs(clock);
    } catch (const ChromecastException& error) {
        std::fprintf(stderr, "start failed: %s\n", error.what());
    }
    runTask(session.stop());
    return startedMs;
}

// PAUSE after PAUSE on one session; the milliseconds from each send to its MEDIA_STATUS.
std::vector<double> timePauses(const FakeCastReceiver& receiver) {
    std::vector<double> samples;
    ChromecastSession session(receiver.device());
    try {
        runTask(session.start(kUrl, QStringLiteral("video/mp4"), milliseconds(0),
                              QStringLiteral("Benchmark")));
    } catch (const ChromecastException& error) {
        std::fprintf(stderr, "start failed: %s\n", error.what());
        return samples;
    }
    QElapsedTimer clock;
    bool answered = false;
    int pauseId = 0;
    // The status that answers this PAUSE (it carries the PAUSE's requestId).
    QObject::connect(&session, &ChromecastSession::messages, [&](const CastMessage& message) {
        const auto id = message.payload.find(CastNames::key::requestId);
        if (message.type() == QString::fromLatin1(CastNames::type::mediaStatus.data(),
                                                  qsizetype(CastNames::type::mediaStatus.size())) &&
            id != message.payload.end() && *id == pauseId) {
            answered = true;
        }
    });
    for (int i = 0; i < kPauseRuns; ++i) {
        answered = false;
        clock.start();
        runTask(session.pause());
        pauseId = session.requestId();
        if (!waitUntil([&] { return answered; }, milliseconds(2000))) {
            std::fprintf(stderr, "pause %d got no answer\n", i);
            samples.clear();
            break;
        }
        samples.push_back(elapsedMs(clock));
    }
    runTask(session.stop());
    return samples;
}

void print(const char* measure, const std::vector<double>& samples, double goalMs) {
    const Figures f = figures(samples);
    std::printf("%-52s %8.2f %8.2f %8.0f %s\n", measure, f.p50, f.p95, goalMs,
                f.p95 <= goalMs ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qgetenv("VEXALUNE_TEST_NETWORK") != "1") {
        std::fprintf(stderr, "run through tests/peers/in_test_network.sh\n");
        return 77;
    }
    AvahiPeer avahi;
    if (const QString failure = avahi.start(); !failure.isEmpty()) {
        std::fprintf(stderr, "avahi did not start: %s\n", qPrintable(failure));
        return 1;
    }
    FakeCastReceiver receiver;
    if (const QString failure = receiver.listen(); !failure.isEmpty()) {
        std::fprintf(stderr, "the receiver did not start: %s\n", qPrintable(failure));
        return 1;
    }

    std::vector<double> discovery;
    for (int i = 0; i < kDiscoveryRuns; ++i) {
        const double found = timeDiscovery();
        if (found < 0) {
            std::fprintf(stderr, "discovery run %d found nothing\n", i);
            return 1;
        }
        discovery.push_back(found);
    }
    std::vector<double> starts;
    for (int i = 0; i < kStartRuns; ++i) {
        const double started = timeStart(receiver);
        if (started < 0) {
            return 1;
        }
        starts.push_back(started);
    }
    const std::vector<double> pauses = timePauses(receiver);
    if (pauses.empty()) {
        return 1;
    }

    std::printf("%-52s %8s %8s %8s\n", "measure (ms)", "p50", "p95", "goal");
    print("first mDNS query to avahi's receiver found (10 runs)", discovery, 1000);
    print("connect, launch and LOAD to PLAYING (20 runs)", starts, 300);
    print("PAUSE to MEDIA_STATUS (200 runs)", pauses, 20);
    if (const QString stopped = avahi.stop(); !stopped.isEmpty()) {
        std::fprintf(stderr, "avahi did not stop cleanly: %s\n", qPrintable(stopped));
        return 1;
    }
    return 0;
}
