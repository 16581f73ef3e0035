// The network screens' own work, against peers on loopback:
//   - a search keystroke over a DLNA folder of 2,000 entries (goal: at most 5 ms of our work);
//   - a search keystroke over an IPTV list of 100,000 channels (goal: at most 16 ms);
//   - a download from a loopback HTTP server, beside curl fetching the same file in the same run
//     (goal: at least 0.9 times curl's rate).
// Each figure is printed with the floor or peer of the same run. Run from the release build.

#include "bench/bench_figures.h"
#include "tests/app/network/httplib_server.h"

#include "app/network/channel_list_screen_state.h"
#include "app/network/dlna_browse_screen_state.h"
#include "app/network/network_routes.h"
#include "app/network/network_screen_services.h"
#include "app/network/stream_downloads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

QCoro::Task<DlnaPage> page(qint64 start, qint64 total) {
    DlnaPage answer;
    for (qint64 i = start; i < std::min(start + 100, total); ++i) {
        DlnaEntry entry;
        entry.id = QString::number(i);
        entry.title = u"Holiday clip %1 from the beach"_s.arg(i);
        entry.url = QUrl(u"http://127.0.0.1:9/%1.mp4"_s.arg(i));
        entry.mimeType = u"video/mp4"_s;
        entry.duration = std::chrono::seconds(60 + i);
        entry.size = 1000000 + i;
        answer.entries.append(entry);
    }
    answer.nextStart = start + answer.entries.size();
    answer.hasMore = answer.nextStart < total;
    co_return answer;
}

void spin(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
}

void print(const char* what, const bench::Figures& f, const char* goal) {
    std::printf("%-44s p50 %8.3f ms  p95 %8.3f ms  worst %8.3f ms  (goal %s)\n", what, f.p50, f.p95,
                f.worst, goal);
}

void dlnaKeystrokes() {
    DlnaBrowseScreenState state;
    state.setRoute(QVariant::fromValue(DlnaBrowseRoute{UpnpDevice{}, u"0"_s, u"NAS"_s}));
    state.setSort(DlnaBrowseScreenState::NameAZ);
    spin([&] { return !state.loading() && !state.hasMore(); });
    std::vector<double> samples;
    const QStringList typed{u"h"_s,      u"ho"_s,      u"hol"_s,   u"holi"_s, u"holid"_s,
                            u"clip 1"_s, u"clip 19"_s, u"beach"_s, u""_s};
    for (int round = 0; round < 20; ++round) {
        for (const QString& text : typed) {
            QElapsedTimer clock;
            clock.start();
            state.setQuery(text);
            const QVariantList rows = state.rows();
            samples.push_back(bench::elapsedMs(clock));
        }
    }
    std::printf("DLNA folder: %lld entries loaded\n", qlonglong(state.entries().size()));
    print("DLNA search keystroke (2,000 entries)", bench::figures(samples), "<= 5 ms");
}

void channelKeystrokes() {
    QList<M3uChannel> channels;
    channels.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        M3uChannel channel;
        channel.name = u"Channel %1 HD"_s.arg(i);
        channel.url = QUrl(u"http://127.0.0.1:9/%1.ts"_s.arg(i));
        channel.group = u"Group %1"_s.arg(i % 40);
        channels.append(channel);
    }
    ChannelListScreenState state;
    state.setRoute(QVariant::fromValue(
        ChannelListRoute{u"TV"_s, QUrl(u"http://127.0.0.1:9/tv.m3u"_s), {}, channels}));
    std::vector<double> samples;
    const QStringList typed{u"c"_s,         u"ch"_s,         u"cha"_s, u"chan"_s,
                            u"channel 9"_s, u"channel 99"_s, u"hd"_s,  u""_s};
    for (int round = 0; round < 10; ++round) {
        for (const QString& text : typed) {
            QElapsedTimer clock;
            clock.start();
            state.setQuery(text);
            samples.push_back(bench::elapsedMs(clock));
        }
    }
    print("channel search keystroke (100,000 channels)", bench::figures(samples), "<= 16 ms");
}

void downloadRate() {
    const std::string body(256 * 1024 * 1024, 'v');
    network_test::HttplibServer server;
    server.routes().Get("/big.mp4", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "video/mp4");
    });
    server.start();
    const QUrl url = server.url(u"/big.mp4"_s);
    QTemporaryDir folder;

    QElapsedTimer clock;
    clock.start();
    QProcess curl;
    curl.start(u"curl"_s, {u"-s"_s, u"-o"_s, folder.filePath(u"curl.mp4"_s), url.toString()});
    curl.waitForFinished(120000);
    const double curlMs = bench::elapsedMs(clock);

    StreamDownloads::instance().setFoldersForTesting(folder.path(), folder.path());
    StreamDownloads::instance().setNotifierForTesting([](const QString&, const QString&) {});
    QSignalSpy finished(&StreamDownloads::instance(), &StreamDownloads::finished);
    clock.restart();
    StreamDownloads::instance().start(url, u"ours.mp4"_s, {});
    spin([&] { return finished.count() == 1; });
    const double oursMs = bench::elapsedMs(clock);
    const double megabytes = double(body.size()) / (1024.0 * 1024.0);
    std::printf(
        "download of %.0f MiB: ours %.1f MiB/s, curl %.1f MiB/s, ratio %.2f (goal >= 0.9)%s\n",
        megabytes, megabytes / (oursMs / 1000.0), megabytes / (curlMs / 1000.0), curlMs / oursMs,
        finished[0][1].toString().isEmpty() ? " FAILED" : "");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    NetworkScreenServices services;
    services.browsePage = [](UpnpDevice, QString, qint64 start) { return page(start, 2000); };
    setNetworkScreenServicesForTesting(services);
    dlnaKeystrokes();
    channelKeystrokes();
    downloadRate();
    return 0;
}
