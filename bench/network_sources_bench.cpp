// The network sources' two heavy paths, printed in one run:
//  - listing a 1,000-entry folder of a real Apache mod_dav on loopback with WebDav::list
//    (PROPFIND, multistatus parse, sort), 50 times: median, p95 and worst, target p95 <= 150 ms;
//  - M3u::parse of a generated list of 50,000 channels (about 9.6 MB), 20 times: median, p95
//    and worst, target <= 200 ms.
// Run it from the release build: build/release/bench/network_sources_bench
// (needs apache2-bin, which scripts/install-deps.sh --tests installs). Exits 1 when a target
// is missed.

#include "app/network/m3u.h"
#include "app/network/web_dav.h"

#include "bench/apache_peer.h"
#include "bench/bench_figures.h"
#include "bench/task_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

namespace {

bool benchListing() {
    const bench::ApachePeer apache;
    if (!apache.error().isEmpty()) {
        std::fprintf(stderr, "Apache did not start: %s\n", qPrintable(apache.error()));
        return false;
    }
    const WebDavServer& server = apache.server();
    const QUrl& big = apache.folder();

    std::vector<double> times;
    for (int run = 0; run < 52; ++run) {
        QElapsedTimer clock;
        clock.start();
        const auto entries = bench::wait(WebDav::list(server, big));
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        if (!entries || entries->size() != 1000) {
            std::fprintf(stderr, "listing gave %lld entries\n",
                         entries ? qlonglong(entries->size()) : -1LL);
            return false;
        }
        // The first two warm Apache's and the client's caches.
        if (run >= 2) {
            times.push_back(elapsed);
        }
    }
    const bench::Figures figures = bench::figures(times);
    const bool met = figures.p95 <= 150.0;
    std::printf("WebDAV listing of 1,000 entries (Apache, loopback), %zu runs: median %.1f ms, "
                "p95 %.1f ms, worst %.1f ms; target p95 <= 150 ms: %s\n",
                times.size(), figures.p50, figures.p95, figures.worst, met ? "met" : "MISSED");
    return met;
}

QString channelList(int count) {
    QString text = QStringLiteral("#EXTM3U x-tvg-url=\"https://epg.example.com/guide.xml.gz\"\n");
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("#EXTINF:-1 tvg-id=\"ch%1\" tvg-name=\"Channel %1\" "
                               "tvg-logo=\"https://logos.example.com/%1.png\" "
                               "group-title=\"Group %2\",Channel %1 HD\n"
                               "https://stream.example.com/live/user/secret/%1.ts\n")
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .arg(i % 40);
    }
    return text;
}

bool benchParse() {
    const QString text = channelList(50000);
    const QUrl base(QStringLiteral("https://panel.example.com/get.php?type=m3u_plus"));
    std::vector<double> times;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QList<M3uChannel> channels = M3u::parse(text, base);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        if (channels.size() != 50000) {
            std::fprintf(stderr, "parse gave %lld channels\n", qlonglong(channels.size()));
            return false;
        }
        if (run >= 1) {
            times.push_back(elapsed);
        }
    }
    const bench::Figures figures = bench::figures(times);
    const bool met = figures.worst <= 200.0;
    std::printf("M3u::parse of 50,000 channels (%.1f MB), %zu runs: median %.1f ms, p95 %.1f ms, "
                "worst %.1f ms; target <= 200 ms: %s\n",
                double(text.toUtf8().size()) / 1e6, times.size(), figures.p50, figures.p95,
                figures.worst, met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool parse = benchParse();
    const bool listing = benchListing();
    return parse && listing ? 0 : 1;
}
