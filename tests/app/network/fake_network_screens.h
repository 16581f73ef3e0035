/*
 * Hands the network screens a set of callbacks whose answers come from fields the test fills in,
 * and whose calls end up in other fields the test reads back. services() builds the callbacks
 * around a pointer to the fake, so copying is deleted and the fake has to outlive the tasks it
 * gave out, such as a search still waiting at its gate. Apart from a gated search, the built-in
 * answers are finished tasks, so a screen that awaits one goes on at once. A field is read when
 * the screen calls, so a later change counts from the next call.
 */
#pragma once

// Fakes of everything the network screens reach (networkScreenServices()): scripted peers, a
// recording player, page stack and downloader, and dialogs that answer what the test set.
// Installing the fake replaces the application's services until the fake goes. UI thread.

#include "app/network/m3u_exception.h"
#include "app/network/network_screen_services.h"

#include "support/gate.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace testing_support {

class FakeNetworkScreens {
public:
    struct Push {
        QString page;
        QVariantMap properties;
    };
    struct Played {
        QList<PlayItem> items;
        int index = 0;
    };
    struct Download {
        QUrl url;
        QString name;
        QMap<QString, QString> headers;
    };
    // One answer of the media-server search: it waits at the gate when one is given.
    struct Search {
        QList<UpnpDevice> devices;
        std::shared_ptr<Gate> gate;
    };

    // The callbacks look at the fields when they are called, not here, so a test may install the
    // fake first and script it afterwards.
    FakeNetworkScreens() { setNetworkScreenServicesForTesting(services()); }
    ~FakeNetworkScreens() { setNetworkScreenServicesForTesting(std::nullopt); }
    FakeNetworkScreens(const FakeNetworkScreens&) = delete;
    FakeNetworkScreens& operator=(const FakeNetworkScreens&) = delete;

    // ---- what the peers answer ----
    bool onLan = true;
    // Taken in order, one a search; an empty queue finds nothing.
    std::deque<Search> searches;
    // Counts searches that find an empty queue too.
    int discoverCalls = 0;
    // The IPTV list's text by address; an address without one fails as a fetch.
    QMap<QUrl, QString> lists;
    int listFetches = 0;
    // The browse answer: by default an empty page.
    std::function<QCoro::Task<DlnaPage>(UpnpDevice, QString, qint64)> browse;
    // Left empty, it answers with an empty folder.
    std::function<QCoro::Task<QList<WebDavEntry>>(WebDavServer, QUrl)> listWebDav;
    QList<WebDavServer> savedWebDav;
    bool webDavAddFails = false;

    // ---- what the dialogs answer ----
    std::optional<StreamEntry> typedUrl;
    std::optional<QString> streamAction;
    // Rows of the latest menu; the next one overwrites them.
    QVariantList lastMenuRows;
    std::optional<QString> renameText;
    std::optional<WebDavServer> newServer;
    bool downloadStarts = false;
    // What a pushed page returns. The answer is ready at once, without waiting for the page to
    // close.
    QVariant pageResult;

    // ---- what the screens did ----
    QList<Push> pushes;
    QList<Played> played;
    // Recorded even when downloadStarts is false.
    QList<Download> downloads;
    int progressShown = 0;
    // Rises with a Progress and falls when the screen drops it, so 0 after a screen's work means
    // that it left no progress dialog open.
    int progressOpen = 0;

private:
    class Progress : public NetworkProgress {
    public:
        explicit Progress(int& open) : m_open(open) { ++m_open; }
        ~Progress() override { --m_open; }

    private:
        int& m_open;
    };

    static QCoro::Task<QList<UpnpDevice>> search(FakeNetworkScreens* self) {
        ++self->discoverCalls;
        if (self->searches.empty()) {
            co_return {};
        }
        // Copied and popped before the wait, so a second search started meanwhile takes the next
        // answer and not this one again.
        const Search answer = self->searches.front();
        self->searches.pop_front();
        if (answer.gate) {
            co_await answer.gate->wait();
        }
        co_return answer.devices;
    }

    static QCoro::Task<QString> fetch(FakeNetworkScreens* self, QUrl url);
    // As a coroutine it keeps the exception in its task, so the failure shows at the co_await and
    // not at the call. It is thrown before the append: a failed add leaves savedWebDav as it was.
    static QCoro::Task<void> add(FakeNetworkScreens* self, WebDavServer server) {
        if (self->webDavAddFails) {
            throw std::runtime_error("the credential store failed");
        }
        self->savedWebDav.append(server);
        co_return;
    }
    static QCoro::Task<DlnaPage> emptyPage() { co_return DlnaPage{}; }
    // Takes the value by copy into the task, which then no longer depends on the field it came
    // from.
    template <typename T> static QCoro::Task<T> ready(T value) { co_return value; }
    static QCoro::Task<void> done() { co_return; }

    NetworkScreenServices services() {
        NetworkScreenServices s;
        s.onLocalNetwork = [this] { return ready(onLan); };
        s.discover = [this](QString) { return search(this); };
        s.browsePage = [this](UpnpDevice device, QString id, qint64 start) {
            return browse ? browse(std::move(device), std::move(id), start) : emptyPage();
        };
        s.fetchList = [this](QUrl url, NetworkScreenServices::Headers) {
            return fetch(this, std::move(url));
        };
        s.webDavServers = [this] { return ready(savedWebDav); };
        s.addWebDav = [this](WebDavServer server) { return add(this, std::move(server)); };
        // Servers are matched by URL alone, so a changed name does not keep one from being
        // removed.
        s.removeWebDav = [this](WebDavServer server) {
            savedWebDav.removeIf(
                [&](const WebDavServer& saved) { return saved.url == server.url; });
            return done();
        };
        s.listWebDav = [this](WebDavServer server, QUrl folder) {
            return listWebDav ? listWebDav(std::move(server), std::move(folder))
                              : ready(QList<WebDavEntry>());
        };
        s.play = [this](QObject*, QList<PlayItem> items, int index) {
            played.append({items, index});
            return done();
        };
        s.push = [this](QString page, QVariantMap properties) {
            pushes.append({page, properties});
            return ready(pageResult);
        };
        s.download = [this](QUrl url, QString name, NetworkScreenServices::Headers headers) {
            downloads.append({url, name, headers});
            return ready(downloadStarts);
        };
        s.promptStreamUrl = [this] { return ready(typedUrl); };
        s.chooseStreamAction = [this](QString, QString, QVariantList rows) {
            lastMenuRows = rows;
            return ready(streamAction);
        };
        s.promptRename = [this](QString, QString) { return ready(renameText); };
        s.promptWebDavServer = [this] { return ready(newServer); };
        s.showProgress = [this]() -> std::unique_ptr<NetworkProgress> {
            ++progressShown;
            return std::make_unique<Progress>(progressOpen);
        };
        return s;
    }
};

// Counts before the look-up, so a fetch that ends in the 404 is counted as well.
inline QCoro::Task<QString> FakeNetworkScreens::fetch(FakeNetworkScreens* self, QUrl url) {
    ++self->listFetches;
    const auto found = self->lists.constFind(url);
    if (found == self->lists.constEnd()) {
        throw M3uException(QStringLiteral("HTTP 404"));
    }
    co_return *found;
}

} // namespace testing_support
