// The network tab, a media server's folder, the WebDAV dialog and folder page, an IPTV channel
// list and a download in progress, in a window, saved as pictures for the README (not a test):
//   network_gallery <folder>
// The peers are scripted (a loopback HTTP server trickles the download); the preferences live in
// a temporary folder. Saves network-tab.png, network-dlna.png, network-webdav-dialog.png,
// network-webdav.png and network-channels.png into the folder.

#include "tests/app/network/fake_network_screens.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/gallery_window.h"

#include "app/async/detach.h"
#include "app/network/network_routes.h"
#include "app/network/network_screen_services.h"
#include "app/network/pinned_server_store.h"
#include "app/network/stream_downloads.h"
#include "app/network/stream_history_store.h"
#include "app/platform/preferences.h"
#include "app/shell/navigator.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cstdio>

// The scene text in main() imports Vexalune; this pulls in the statically linked plugin, without
// which that import could not be resolved.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using testing_support::GalleryWindow;
using testing_support::pause;

// The udn is built from the name, so "Living-room NAS" becomes "uuid:Living-room NAS", the very
// text main() pins.
UpnpDevice server(const QString& name, const QString& host) {
    UpnpDevice device;
    device.name = name;
    device.udn = u"uuid:"_s + name;
    UpnpService service;
    service.controlUrl = QUrl(u"http://"_s + host + u":8200/ctl/ContentDir"_s);
    device.contentDirectory = service;
    return device;
}

// The title doubles as the id. A container keeps the default address, type, duration and size, and
// the last three arguments are ignored for it.
DlnaEntry entry(const QString& title, bool container, const QString& mime = QString(),
                qint64 seconds = 0, qint64 size = 0) {
    DlnaEntry made;
    made.id = title;
    made.title = title;
    made.isContainer = container;
    if (!container) {
        made.url = QUrl(u"http://192.168.1.20:8200/MediaItems/"_s + title);
        made.mimeType = mime;
        made.duration = std::chrono::seconds(seconds);
        made.size = size;
    }
    return made;
}

QCoro::Task<DlnaPage> folderPage() {
    DlnaPage page;
    // Durations are in seconds and sizes in bytes: 596 is 9 min 56 s, 215 is 3 min 35 s.
    page.entries = {entry(u"Concerts"_s, true),
                    entry(u"Holidays 2024"_s, true),
                    entry(u"Big Buck Bunny.mkv"_s, false, u"video/x-matroska"_s, 596, 276134947),
                    entry(u"Sintel.mp4"_s, false, u"video/mp4"_s, 888, 190000000),
                    entry(u"Tears of Steel.mp4"_s, false, u"video/mp4"_s, 734, 365000000),
                    entry(u"Morning Mood.flac"_s, false, u"audio/flac"_s, 215, 27400000)};
    // The index after the last entry, 6 for the six entries above.
    page.nextStart = page.entries.size();
    co_return page;
}

WebDavEntry davEntry(const QString& name, bool dir, qint64 size = 0) {
    WebDavEntry made;
    made.name = name;
    // A folder's address ends in a slash and a file's does not: "Live" gives .../dav/music/Live/.
    // The base is the address nas() returns, so the entries lie inside the folder that is opened.
    made.uri = QUrl(u"https://nas.local:5006/dav/music/"_s + name + (dir ? u"/"_s : QString()));
    made.isDir = dir;
    if (!dir) {
        made.size = size;
    }
    return made;
}

QCoro::Task<QList<WebDavEntry>> davFolder() {
    co_return QList<WebDavEntry>{davEntry(u"Live"_s, true),
                                 davEntry(u"01 Overture.mp3"_s, false, 8400000),
                                 davEntry(u"02 Allegro.mp3"_s, false, 11200000),
                                 davEntry(u"03 Finale.flac"_s, false, 31800000),
                                 davEntry(u"cover.jpg"_s, false, 412000),
                                 davEntry(u"liner notes.pdf"_s, false, 2100000)};
}

// Used twice: as the saved server on the network tab and as the server of the folder page.
WebDavServer nas() {
    WebDavServer made;
    made.name = u"nas.local"_s;
    made.url = QUrl(u"https://nas.local:5006/dav/music/"_s);
    return made;
}

QList<M3uChannel> channels() {
    QList<M3uChannel> list;
    const QList<std::pair<QString, QString>> names{
        {u"Arte"_s, u"Culture"_s},        {u"BBC News"_s, u"News"_s},
        {u"Deutsche Welle"_s, u"News"_s}, {u"Euronews"_s, u"News"_s},
        {u"France 24"_s, u"News"_s},      {u"Mezzo"_s, u"Culture"_s},
        {u"NASA TV"_s, u"Science"_s},     {u"Red Bull TV"_s, u"Sport"_s},
        {u"TV5 Monde"_s, u"Culture"_s}};
    int n = 0;
    for (const auto& [name, group] : names) {
        M3uChannel channel;
        channel.name = name;
        channel.group = group;
        // n++ hands out the old value, so the nine channels get 0.m3u8 (Arte) to 8.m3u8 (TV5
        // Monde).
        channel.url = QUrl(u"http://192.168.1.20/live/%1.m3u8"_s.arg(n++));
        list.append(channel);
    }
    return list;
}

// Opens a page and gives it 900 ms to load and settle. The page name is held by reference, so
// callers have to co_await the call in the expression that makes the string, as shoot() does.
QCoro::Task<void> push(const QString& page, QVariant route) {
    QVariantMap properties;
    properties.insert(u"route"_s, route);
    // Detached, so that the caller can go on and take the picture while the page is open.
    async::detach(Navigator::instance().push(page, properties));
    co_await pause(900ms);
}

// Takes the pictures in turn and then ends the event loop. It goes back to the network tab between
// pages, so that each one opens over the same start. The pauses are what puts a picture after the
// loading and the animations.
QCoro::Task<void> shoot(GalleryWindow& gallery) {
    co_await pause(1200ms);
    gallery.save("network-tab.png");

    const UpnpDevice device = server(u"Living-room NAS"_s, u"192.168.1.20"_s);
    // Routes are made before the co_await: GCC 12 destroys an aggregate temporary inside a
    // co_await expression twice.
    const QVariant dlna = QVariant::fromValue(DlnaBrowseRoute{device, u"0"_s, device.name});
    co_await push(u"DlnaBrowseScreen"_s, dlna);
    gallery.save("network-dlna.png");
    Navigator::instance().popToRoot();
    co_await pause(600ms);

    // The fake's promptWebDavServer answers at once without showing anything, so the application's
    // own services are asked for the real dialog. It is detached because the fields are filled in
    // while the dialog is open.
    async::detach(applicationNetworkScreenServices().promptWebDavServer());
    co_await pause(700ms);
    // A field that is not found is skipped, and the picture is still taken.
    if (QQuickItem* field = gallery.find(u"webDavAddress"_s)) {
        field->setProperty("text", u"https://nas.local:5006/dav/music/"_s);
    }
    if (QQuickItem* field = gallery.find(u"webDavUser"_s)) {
        field->setProperty("text", u"anna"_s);
    }
    if (QQuickItem* field = gallery.find(u"webDavPassword"_s)) {
        field->setProperty("text", u"correct horse"_s);
    }
    co_await pause(300ms);
    gallery.save("network-webdav-dialog.png");
    // The dialog is closed through its cancel button, so that it does not lie over the next page.
    if (QObject* cancel = gallery.find(u"webDavCancel"_s)) {
        QMetaObject::invokeMethod(cancel, "clicked");
    }
    co_await pause(600ms);

    const WebDavServer dav = nas();
    // The folder opened is the server's own address, the top of what it offers.
    const QVariant folder = QVariant::fromValue(WebDavBrowseRoute{dav, dav.url, u"music"_s});
    co_await push(u"WebDavBrowseScreen"_s, folder);
    gallery.save("network-webdav.png");
    Navigator::instance().popToRoot();
    co_await pause(600ms);

    // The channels travel in the route. The fake's lists stays empty here, so a fetch of this
    // address would throw.
    const QVariant list = QVariant::fromValue(
        ChannelListRoute{u"Free TV"_s, QUrl(u"http://192.168.1.20/tv.m3u"_s), {}, channels()});
    co_await push(u"ChannelListScreen"_s, list);
    gallery.save("network-channels.png");
    // Ends app.exec() in main() with code 0.
    QGuiApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the first window is made. The software backend draws without a GPU, so
    // the pictures can be taken on a machine that has none.
    QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: network_gallery <folder>\n");
        return 2;
    }
    // Declared before the preferences, so the folder is removed after the database in it is
    // closed.
    QTemporaryDir data;
    std::unique_ptr<Preferences> preferences =
        Preferences::open(QDir(data.path()).filePath(QStringLiteral("preferences.sqlite3")));
    Preferences::setInstance(preferences.get());

    testing_support::FakeNetworkScreens fake;
    // One search is scripted, without a gate, so the two servers are there at once; a second
    // search would find nothing.
    fake.searches.push_back({{server(u"Living-room NAS"_s, u"192.168.1.20"_s),
                              server(u"Router media"_s, u"192.168.1.1"_s)},
                             nullptr});
    fake.savedWebDav = {nas()};
    // Takes the fake's services, replaces the two folder answers and installs the result over
    // them. The other calls still reach the fake, whose destructor takes these out as well.
    NetworkScreenServices services = networkScreenServices();
    services.browsePage = [](UpnpDevice, QString, qint64) { return folderPage(); };
    services.listWebDav = [](WebDavServer, QUrl) { return davFolder(); };
    setNetworkScreenServicesForTesting(services);

    // A download that trickles, so its bar shows.
    testing_support::FakeHttpServer http;
    testing_support::HttpAnswer slow;
    // The body holds 4000 of the 10000 bytes announced, so at most 40 percent can arrive and the
    // download stays unfinished while the pictures are taken.
    slow.body = QByteArray(4000, 'x');
    slow.announcedLength = 10000;
    slow.mode = testing_support::HttpAnswer::Mode::Trickle;
    slow.gap = 1ms;
    http.serve("/Sintel.mp4", slow);
    // Both folders lie in the temporary one, so what the download writes is removed with it.
    StreamDownloads::instance().setFoldersForTesting(data.path(), data.path());

    GalleryWindow gallery(args.at(1), QSize(760, 900));
    // Kept in a variable until app.exec() is over: the coroutine reaches gallery and http through
    // the lambda's captures, and these would dangle if the lambda were a temporary.
    const auto start = [&]() -> QCoro::Task<void> {
        // The options are named: GCC 12 destroys an aggregate temporary inside a co_await twice.
        const StreamAddOptions news{.name = u"Evening news"_s};
        // History, pins and the download are set up before the window is shown, so the tab has
        // them when it is first built.
        co_await StreamHistoryStore::add(u"https://live.example.tv/news/index.m3u8"_s, news);
        const StreamAddOptions tv{.name = u"Free TV"_s, .playlist = true};
        co_await StreamHistoryStore::add(u"http://192.168.1.20/tv.m3u"_s, tv);
        co_await StreamHistoryStore::add(u"rtsp://192.168.1.30:554/stream1"_s);
        co_await StreamHistoryStore::setPinned(u"https://live.example.tv/news/index.m3u8"_s, true);
        co_await PinnedServerStore::toggle(u"uuid:Living-room NAS"_s);
        StreamDownloads::instance().start(http.url("/Sintel.mp4"), u"Sintel.mp4"_s, {});
        if (!gallery.show("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                          "Item {\n"
                          "  Item { id: scene; anchors.fill: parent\n"
                          "    Rectangle { anchors.fill: parent; color: AppTheme.background }\n"
                          "    StackView { id: stack; anchors.fill: parent\n"
                          "      initialItem: NetworkTab {} }\n"
                          "    NavigatorHost { stack: stack } }\n"
                          "  GlassPopupHost { anchors.fill: parent; scene: scene }\n"
                          "  SnackbarHost { anchors.fill: parent }\n"
                          "}")) {
            QGuiApplication::exit(1);
            co_return;
        }
        co_await shoot(gallery);
    };
    // Runs as far as its first real wait; the rest goes on inside app.exec().
    async::detach(start());
    const int code = app.exec();
    gallery.close();
    // The instance is a bare pointer, so it is cleared while the preferences object still exists;
    // that one is destroyed when main() returns.
    Preferences::setInstance(nullptr);
    return code;
}
