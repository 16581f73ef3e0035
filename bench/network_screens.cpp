// The network screens' own work, against peers on loopback, each figure printed with the floor or
// peer of the same run:
//   - a DLNA folder (the first page of minidlna's folder of 250 songs) pushed as the network tab
//     pushes it, to the first frame that draws its rows (goal: at most 300 ms), beside
//     Upnp::browsePage of the same page alone; only in the private test network;
//   - a search keystroke over a DLNA folder of 2,000 entries (goal: at most 5 ms of our work),
//     in the screen's state alone and through the page to the frame that shows it;
//   - a search keystroke over an IPTV list of 100,000 channels (goal: at most 16 ms, a frame),
//     likewise;
//   - a WebDAV folder of 1,000 entries on Apache mod_dav pushed to the first frame that draws its
//     rows (goal: at most 300 ms), beside WebDav::list of the same folder alone;
//   - a download from a loopback HTTP server, beside curl fetching the same file in the same run
//     (goal: at least 0.9 times curl's rate), three rounds each.
// Run from the release build, under xvfb-run, in the test network (minidlna, apache2, curl):
//     tests/peers/in_test_network.sh xvfb-run -a build/release/bench/network_screens
// Outside the test network the DLNA folder's figure is left out. Parts may be named to run only
// those: network_screens [dlna] [webdav] [keys] [download].

#include "bench/apache_peer.h"
#include "bench/bench_figures.h"
#include "bench/task_wait.h"
#include "peers/upnp_peers.h"
#include "tests/app/network/httplib_server.h"

#include "app/async/detach.h"
#include "app/network/channel_list_screen_state.h"
#include "app/network/dlna_browse_screen_state.h"
#include "app/network/network_routes.h"
#include "app/network/network_screen_services.h"
#include "app/network/stream_downloads.h"
#include "app/network/upnp.h"
#include "app/network/web_dav.h"
#include "app/platform/preferences.h"
#include "app/shell/navigator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using namespace Qt::StringLiterals;

constexpr int kRuns = 20;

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

// Lets the event loop turn for the time (animations and closings land).
void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    spin([&] { return clock.elapsed() >= ms; });
}

void print(const char* what, const bench::Figures& f, const char* goal) {
    std::printf("%-44s p50 %8.3f ms  p95 %8.3f ms  worst %8.3f ms  (goal %s)\n", what, f.p50, f.p95,
                f.worst, goal);
    std::fflush(stdout);
}

// The window's root as the program has it for the network pages: a page stack whose first page
// draws text and icons (so the process's first font set-up is not counted against the first
// push), with the navigator's host and the popup and snackbar hosts.
class ScreenWindow {
public:
    ScreenWindow() {
        m_window.resize(1280, 800);
        m_engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                          "Item {\n"
                          "  Item { id: scene; anchors.fill: parent\n"
                          "    Rectangle { anchors.fill: parent; color: AppTheme.background }\n"
                          "    StackView { id: stack; objectName: \"stack\"; anchors.fill: parent\n"
                          "      initialItem: Column {\n"
                          "        Text { text: \"Network\"; font.pixelSize: 22;"
                          " color: AppTheme.onSurface }\n"
                          "        Repeater { model: 8; delegate: Row { spacing: 16\n"
                          "          AppIcon { name: \"dns\"; color: AppTheme.onSurfaceVariant }\n"
                          "          Text { text: \"Server \" + index; font.pixelSize: 15;"
                          " color: AppTheme.onSurface } } } } }\n"
                          "    NavigatorHost { stack: stack } }\n"
                          "  GlassPopupHost { anchors.fill: parent; scene: scene }\n"
                          "  SnackbarHost { anchors.fill: parent }\n"
                          "}",
                          QUrl(u"qrc:/network_screens/Root.qml"_s));
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return;
        }
        m_root->setParentItem(m_window.contentItem());
        m_root->setSize(QSizeF(1280, 800));
        m_window.show();
        settle(500);
    }
    ~ScreenWindow() {
        Navigator::instance().popToRoot();
        settle(300);
        m_root.reset();
    }

    bool ready() const { return m_root != nullptr; }

    // From the push of the page with the route to the first presented frame that draws rows of
    // the list of that object name, then back to the first page; -1 when none came in 10 s.
    // `rows` is the number of rows the list holds then.
    double pushToRows(const QString& page, const QVariant& route, const QString& listName,
                      int& rows) {
        QQuickItem* stack = m_root->findChild<QQuickItem*>(u"stack"_s);
        const auto shownList = [&]() -> QQuickItem* {
            auto* top = stack->property("currentItem").value<QQuickItem*>();
            auto* list = top ? top->findChild<QQuickItem*>(listName) : nullptr;
            auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
            return list && list->isVisible() && content && !content->childItems().isEmpty()
                       ? list
                       : nullptr;
        };
        double at = -1;
        QElapsedTimer clock;
        // frameSwapped may come from the render thread: the check runs on this one.
        const auto connection = QObject::connect(&m_window, &QQuickWindow::frameSwapped,
                                                 m_root.get(), [&] {
                                                     if (at < 0 && shownList() != nullptr) {
                                                         at = bench::elapsedMs(clock);
                                                     }
                                                 });
        QVariantMap properties;
        properties.insert(u"route"_s, route);
        clock.start();
        async::detach(Navigator::instance().push(page, properties));
        spin([&] { return at >= 0 || clock.elapsed() > 10000; });
        QObject::disconnect(connection);
        QQuickItem* list = shownList();
        rows = list ? list->property("count").toInt() : 0;
        Navigator::instance().popToRoot();
        settle(600);
        return at;
    }

    // Pushes the page with the route and, once its list draws rows, gives its state each text in
    // turn, `rounds` times: the time from each text to the next presented frame (the frame that
    // shows the new rows); empty when the list drew no rows.
    // `calls` gets the time of each call itself: the state's work and the page's bindings that
    // follow it at once.
    std::vector<double> keystrokesToFrames(const QString& page, const QVariant& route,
                                           const QString& listName, const QStringList& typed,
                                           int rounds, std::vector<double>& calls) {
        QQuickItem* stack = m_root->findChild<QQuickItem*>(u"stack"_s);
        QVariantMap properties;
        properties.insert(u"route"_s, route);
        async::detach(Navigator::instance().push(page, properties));
        QElapsedTimer waited;
        waited.start();
        QQuickItem* top = nullptr;
        QQuickItem* list = nullptr;
        spin([&] {
            top = stack->property("currentItem").value<QQuickItem*>();
            list = top ? top->findChild<QQuickItem*>(listName) : nullptr;
            return (list && list->isVisible() && list->property("count").toInt() > 0) ||
                   waited.elapsed() > 10000;
        });
        std::vector<double> samples;
        if (!list || !list->isVisible()) {
            return samples;
        }
        settle(800); // the page's transition ends
        QObject* state = top->property("screenState").value<QObject*>();
        bool presented = false;
        const auto connection = QObject::connect(&m_window, &QQuickWindow::frameSwapped,
                                                 m_root.get(), [&] { presented = true; });
        for (int round = 0; round < rounds; ++round) {
            for (const QString& text : typed) {
                presented = false;
                QElapsedTimer clock;
                clock.start();
                QMetaObject::invokeMethod(state, "setQuery", Q_ARG(QString, text));
                calls.push_back(bench::elapsedMs(clock));
                // A keystroke that leaves the rows as they were changes nothing on screen: the
                // frame asked for here ends its measure all the same.
                m_window.update();
                spin([&] { return presented || clock.elapsed() > 2000; });
                samples.push_back(bench::elapsedMs(clock));
                settle(20);
            }
        }
        QObject::disconnect(connection);
        Navigator::instance().popToRoot();
        settle(600);
        return samples;
    }

    // The floor of a keystroke's frame: a frame asked for with nothing changed, over the first
    // page (its text and icons), 50 times.
    std::vector<double> idleFrames() {
        bool presented = false;
        const auto connection = QObject::connect(&m_window, &QQuickWindow::frameSwapped,
                                                 m_root.get(), [&] { presented = true; });
        std::vector<double> samples;
        for (int i = 0; i < 50; ++i) {
            presented = false;
            QElapsedTimer clock;
            clock.start();
            m_window.update();
            spin([&] { return presented || clock.elapsed() > 2000; });
            samples.push_back(bench::elapsedMs(clock));
            settle(20);
        }
        QObject::disconnect(connection);
        return samples;
    }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
};

// Pushes the page kRuns times after one warm-up; the pushes to the first frame with rows.
std::vector<double> pushes(ScreenWindow& window, const QString& page, const QVariant& route,
                           const QString& listName, int& rows) {
    window.pushToRows(page, route, listName, rows);
    std::vector<double> samples;
    for (int i = 0; i < kRuns; ++i) {
        const double shown = window.pushToRows(page, route, listName, rows);
        if (shown < 0) {
            std::fprintf(stderr, "%s drew no rows\n", qPrintable(page));
            return {};
        }
        samples.push_back(shown);
    }
    return samples;
}

void dlnaFolderOpen(ScreenWindow& window) {
    if (qgetenv("VEXALUNE_TEST_NETWORK") != "1") {
        std::printf("DLNA folder open against minidlna: left out (run through "
                    "tests/peers/in_test_network.sh)\n");
        return;
    }
    testing_support::UpnpPeers peers;
    const QString failure = peers.start(250);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "minidlna did not start: %s\n", qPrintable(failure));
        return;
    }
    setNetworkScreenServicesForTesting(applicationNetworkScreenServices());
    const UpnpDevice server = peers.server();
    const QString folder = peers.songsId();

    std::vector<double> alone;
    for (int i = 0; i <= kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        const auto answer = bench::wait(Upnp::browsePage(server, folder, 0));
        if (!answer || answer->entries.size() != 100) {
            std::fprintf(stderr, "minidlna's first page did not come\n");
            return;
        }
        if (i > 0) { // the first warms minidlna's and our caches
            alone.push_back(bench::elapsedMs(clock));
        }
    }
    int rows = 0;
    const QVariant route = QVariant::fromValue(DlnaBrowseRoute{server, folder, u"songs"_s});
    const std::vector<double> shown =
        pushes(window, u"DlnaBrowseScreen"_s, route, u"dlnaList"_s, rows);
    if (!shown.empty()) {
        print("DLNA folder push to first rows (minidlna)", bench::figures(shown), "<= 300 ms");
        print("  Upnp::browsePage of that page alone", bench::figures(alone), "floor");
        std::printf("  rows in the list then: %d (first page of 250 songs)\n", rows);
    }
    std::fprintf(stderr, "%s", qPrintable(peers.stop()));
}

void webDavFolderOpen(ScreenWindow& window) {
    const bench::ApachePeer apache;
    if (!apache.error().isEmpty()) {
        std::fprintf(stderr, "Apache did not start: %s\n", qPrintable(apache.error()));
        return;
    }
    const WebDavServer& server = apache.server();
    const QUrl& folder = apache.folder();
    setNetworkScreenServicesForTesting(applicationNetworkScreenServices());

    std::vector<double> alone;
    for (int i = 0; i <= kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        const auto entries = bench::wait(WebDav::list(server, folder));
        if (!entries || entries->size() != 1000) {
            std::fprintf(stderr, "Apache's listing did not come whole\n");
            return;
        }
        if (i > 0) {
            alone.push_back(bench::elapsedMs(clock));
        }
    }
    int rows = 0;
    const QVariant route = QVariant::fromValue(WebDavBrowseRoute{server, folder, u"big"_s});
    const std::vector<double> shown =
        pushes(window, u"WebDavBrowseScreen"_s, route, u"webDavList"_s, rows);
    if (!shown.empty()) {
        print("WebDAV 1,000 entries push to rows (Apache)", bench::figures(shown), "<= 300 ms");
        print("  WebDav::list of that folder alone", bench::figures(alone), "floor");
        std::printf("  rows in the list then: %d\n", rows);
    }
}

const QStringList dlnaTyped{u"h"_s,      u"ho"_s,      u"hol"_s,   u"holi"_s, u"holid"_s,
                            u"clip 1"_s, u"clip 19"_s, u"beach"_s, u""_s};

// The state alone: the filter and sort of a keystroke and the rows it gives.
void dlnaKeystrokes() {
    NetworkScreenServices services;
    services.browsePage = [](UpnpDevice, QString, qint64 start) { return page(start, 2000); };
    setNetworkScreenServicesForTesting(services);
    DlnaBrowseScreenState state;
    state.setRoute(QVariant::fromValue(DlnaBrowseRoute{UpnpDevice{}, u"0"_s, u"NAS"_s}));
    state.setSort(DlnaBrowseScreenState::NameAZ);
    spin([&] { return !state.loading() && !state.hasMore(); });
    std::vector<double> samples;
    const QStringList& typed = dlnaTyped;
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

// Through the page: a keystroke over the folder of 2,000 entries (a first keystroke loads them
// all) to the frame that shows its rows.
void dlnaKeystrokesShown(ScreenWindow& window) {
    NetworkScreenServices services;
    services.browsePage = [](UpnpDevice, QString, qint64 start) { return page(start, 2000); };
    setNetworkScreenServicesForTesting(services);
    const QVariant route = QVariant::fromValue(DlnaBrowseRoute{UpnpDevice{}, u"0"_s, u"NAS"_s});
    std::vector<double> calls;
    std::vector<double> samples = window.keystrokesToFrames(u"DlnaBrowseScreen"_s, route,
                                                            u"dlnaList"_s, dlnaTyped, 11, calls);
    // The first round's first keystroke also reads the 19 pages after the first.
    const auto firstRound = [](std::vector<double>& values) {
        values.erase(values.begin(), values.begin() + std::min<std::size_t>(values.size(), 9));
    };
    firstRound(samples);
    firstRound(calls);
    if (!samples.empty()) {
        print("DLNA keystroke in the page (2,000 entries)", bench::figures(calls), "<= 5 ms");
        print("DLNA keystroke to the frame (2,000 entries)", bench::figures(samples),
              "a frame, 16.7 ms");
    }
}

QList<M3uChannel> manyChannels() {
    QList<M3uChannel> channels;
    channels.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        M3uChannel channel;
        channel.name = u"Channel %1 HD"_s.arg(i);
        channel.url = QUrl(u"http://127.0.0.1:9/%1.ts"_s.arg(i));
        channel.group = u"Group %1"_s.arg(i % 40);
        channels.append(channel);
    }
    return channels;
}

const QStringList channelTyped{u"c"_s,         u"ch"_s,         u"cha"_s, u"chan"_s,
                               u"channel 9"_s, u"channel 99"_s, u"hd"_s,  u""_s};

// The state alone: the filter of a keystroke and the model's reset.
void channelKeystrokes() {
    const QList<M3uChannel> channels = manyChannels();
    ChannelListScreenState state;
    state.setRoute(QVariant::fromValue(
        ChannelListRoute{u"TV"_s, QUrl(u"http://127.0.0.1:9/tv.m3u"_s), {}, channels}));
    std::vector<double> samples;
    const QStringList& typed = channelTyped;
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

// Through the page: a keystroke over the list of 100,000 channels to the frame that shows it.
void channelKeystrokesShown(ScreenWindow& window) {
    const QVariant route = QVariant::fromValue(
        ChannelListRoute{u"TV"_s, QUrl(u"http://127.0.0.1:9/tv.m3u"_s), {}, manyChannels()});
    std::vector<double> calls;
    const std::vector<double> samples = window.keystrokesToFrames(
        u"ChannelListScreen"_s, route, u"channelList"_s, channelTyped, 10, calls);
    if (!samples.empty()) {
        print("channel keystroke in the page (100,000)", bench::figures(calls), "<= 16 ms");
        print("channel keystroke to the frame (100,000)", bench::figures(samples),
              "a frame, 16.7 ms");
    }
}

// Three rounds, curl then ours in each, of the same 256 MiB file; the median rates.
void downloadRate() {
    const std::string body(256 * 1024 * 1024, 'v');
    network_test::HttplibServer server;
    server.routes().Get("/big.mp4", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "video/mp4");
    });
    server.start();
    const QUrl url = server.url(u"/big.mp4"_s);
    const double megabytes = double(body.size()) / (1024.0 * 1024.0);
    StreamDownloads::instance().setNotifierForTesting([](const QString&, const QString&) {});
    std::vector<double> curlRates;
    std::vector<double> ourRates;
    bool failed = false;
    for (int round = 0; round < 3; ++round) {
        QTemporaryDir folder;
        QElapsedTimer clock;
        clock.start();
        QProcess curl;
        curl.start(u"curl"_s, {u"-s"_s, u"-o"_s, folder.filePath(u"curl.mp4"_s), url.toString()});
        curl.waitForFinished(120000);
        curlRates.push_back(megabytes / (bench::elapsedMs(clock) / 1000.0));

        StreamDownloads::instance().setFoldersForTesting(folder.path(), folder.path());
        QSignalSpy finished(&StreamDownloads::instance(), &StreamDownloads::finished);
        clock.restart();
        StreamDownloads::instance().start(url, u"ours.mp4"_s, {});
        spin([&] { return finished.count() == 1; });
        ourRates.push_back(megabytes / (bench::elapsedMs(clock) / 1000.0));
        failed = failed || finished[0][1].toString().isEmpty() ||
                 QFileInfo(finished[0][1].toString()).size() != qint64(body.size());
    }
    const double ours = bench::median(ourRates);
    const double theirs = bench::median(curlRates);
    std::printf("download of %.0f MiB, median of 3: ours %.1f MiB/s, curl %.1f MiB/s, ratio %.2f "
                "(goal >= 0.9)%s\n",
                megabytes, ours, theirs, ours / theirs, failed ? " FAILED" : "");
    for (std::size_t i = 0; i < ourRates.size(); ++i) {
        std::printf("  round %zu: ours %.1f MiB/s, curl %.1f MiB/s\n", i + 1, ourRates[i],
                    curlRates[i]);
    }
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir data;
    std::unique_ptr<Preferences> preferences =
        Preferences::open(QDir(data.path()).filePath(u"preferences.sqlite3"_s));
    Preferences::setInstance(preferences.get());
    // The parts named on the command line (dlna, webdav, keys, download), else all of them.
    QStringList parts = app.arguments().mid(1);
    if (parts.isEmpty()) {
        parts = {u"dlna"_s, u"webdav"_s, u"keys"_s, u"download"_s};
    }
    {
        ScreenWindow window;
        if (!window.ready()) {
            return 1;
        }
        if (parts.contains(u"dlna"_s)) {
            dlnaFolderOpen(window);
        }
        if (parts.contains(u"webdav"_s)) {
            webDavFolderOpen(window);
        }
        if (parts.contains(u"keys"_s)) {
            print("a frame asked for with nothing changed", bench::figures(window.idleFrames()),
                  "floor");
            dlnaKeystrokes();
            dlnaKeystrokesShown(window);
            channelKeystrokes();
            channelKeystrokesShown(window);
        }
    }
    if (parts.contains(u"download"_s)) {
        downloadRate();
    }
    setNetworkScreenServicesForTesting(std::nullopt);
    Preferences::setInstance(nullptr);
    return 0;
}
