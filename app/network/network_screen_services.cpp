/*
 * Supplies the network screens with a replaceable table of functions that reach the network, open
 * dialogs and move between pages. networkScreenServices() hands out the one installed table,
 * filling it with the application's version at the first need; a test can put its own in place.
 * The application's functions pass their arguments on to the network classes, the navigator or the
 * helpers here, which show a dialog and turn its loose answer into a typed value.
 */
#include "app/network/network_screen_services.h"

#include "app/network/m3u.h"
#include "app/network/network_log.h"
#include "app/network/stream_download.h"
#include "app/network/upnp.h"
#include "app/network/web_dav.h"

#include "app/l10n/app_strings.h"
#include "app/library/actions/library_dialogs.h"
#include "app/library/actions/text_prompt.h"
#include "app/library/actions/video_actions.h"
#include "app/look/glass_dialog.h"
#include "app/look/glass_sheet.h"
#include "app/shell/navigator.h"

#include <exception>

namespace {

// Kept inside a function so that it is made at the first call, whatever order the program's static
// objects are made in.
std::optional<NetworkScreenServices>& installed() {
    static std::optional<NetworkScreenServices> services;
    return services;
}

// Takes its arguments by value, since the coroutine can outlive the caller's expression while the
// dialog is open. A failure is logged and becomes an invalid QVariant, whose toMap() is empty, so
// callers need no error path of their own.
QCoro::Task<QVariant> showDialog(QString name, QVariantMap properties) {
    try {
        auto showing = showGlassDialog(Navigator::pageUrl(name), std::move(properties));
        co_return co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcNetwork) << "a dialog could not be shown:" << error.what();
    }
    co_return QVariant();
}

QCoro::Task<std::optional<StreamEntry>> promptStreamUrl() {
    auto showDialogCall = showDialog(QStringLiteral("StreamUrlDialog"), {});
    const QVariant answer = co_await showDialogCall;
    const QVariantMap map = answer.toMap();
    // The key's presence decides: an empty map, as after a failed dialog, gives none, while the
    // text under the key is not checked here.
    if (!map.contains(QStringLiteral("url"))) {
        co_return std::nullopt;
    }
    StreamEntry entry;
    entry.url = map.value(QStringLiteral("url")).toString();
    const QVariantMap headers = map.value(QStringLiteral("headers")).toMap();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        entry.headers.insert(it.key(), it.value().toString());
    }
    co_return entry;
}

QCoro::Task<std::optional<QString>> chooseStreamAction(QString label, QString url,
                                                       QVariantList rows) {
    QVariant answer;
    try {
        GlassSheetOptions options;
        options.isScrollControlled = true;
        options.maxHeightFraction = 0.7;
        auto showing = showGlassSheet(Navigator::pageUrl(QStringLiteral("StreamMenuSheet")),
                                      {{QStringLiteral("label"), label},
                                       {QStringLiteral("url"), url},
                                       {QStringLiteral("rows"), rows}},
                                      options);
        answer = co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcNetwork) << "the stream menu could not be shown:" << error.what();
    }
    // Tested by type, since toString() would turn an invalid answer into an empty string that
    // looks like a choice.
    if (answer.typeId() != QMetaType::QString) {
        co_return std::nullopt;
    }
    co_return answer.toString();
}

// Not a coroutine itself: it returns the task of promptText() directly. The lambda gives none for
// every text, so the only rule on the name set here is the 200 passed as maxLength.
QCoro::Task<std::optional<QString>> promptRename(QString name, QString hint) {
    const AppStrings& strings = AppStrings::current();
    PromptOptions options;
    options.hint = hint;
    options.maxLength = 200;
    return promptText(
        nullptr, strings.saveAction(), std::move(name), strings.renameTitle(),
        [](const QString&) { return std::optional<QString>(); }, options);
}

QCoro::Task<std::optional<WebDavServer>> promptWebDavServer() {
    auto showDialogCall = showDialog(QStringLiteral("WebDavServerDialog"), {});
    const QVariantMap map = (co_await showDialogCall).toMap();
    // Parsed first, since without a usable address there is no server; the parsed form is what is
    // kept, not the typed text.
    const auto url = WebDavServer::parseUrl(map.value(QStringLiteral("url")).toString());
    if (!url) {
        co_return std::nullopt;
    }
    WebDavServer server;
    server.name = map.value(QStringLiteral("name")).toString();
    server.url = *url;
    server.user = map.value(QStringLiteral("user")).toString();
    server.pass = map.value(QStringLiteral("pass")).toString();
    co_return server;
}

// Ties a Progress to the life of this object, so whoever holds the pointer from showProgress
// decides how long it exists.
class DialogProgress : public NetworkProgress {
public:
    DialogProgress() : m_progress(QString()) {}

private:
    library_dialogs::Progress m_progress;
};

} // namespace

NetworkScreenServices& networkScreenServices() {
    if (!installed()) {
        installed() = applicationNetworkScreenServices();
    }
    return *installed();
}

// Passing none empties the slot, and the next networkScreenServices() builds the application's
// table again. A reference taken earlier must not be used after that.
void setNetworkScreenServicesForTesting(std::optional<NetworkScreenServices> services) {
    installed() = std::move(services);
}

NetworkScreenServices applicationNetworkScreenServices() {
    NetworkScreenServices services;
    services.onLocalNetwork = [] { return Upnp::onLocalNetwork(); };
    services.discover = [](QString target) { return Upnp::discover(std::move(target)); };
    services.browsePage = [](UpnpDevice device, QString objectId, qint64 start) {
        return Upnp::browsePage(std::move(device), std::move(objectId), start);
    };
    services.fetchList = [](QUrl url, NetworkScreenServices::Headers headers) {
        return M3u::fetch(std::move(url), std::move(headers));
    };
    services.webDavServers = [] { return WebDav::servers(); };
    services.addWebDav = [](WebDavServer server) { return WebDav::add(std::move(server)); };
    services.removeWebDav = [](WebDavServer server) { return WebDav::remove(std::move(server)); };
    services.listWebDav = [](WebDavServer server, QUrl folder) {
        return WebDav::list(std::move(server), std::move(folder));
    };
    services.play = [](QObject* context, QList<PlayItem> items, int index) {
        return playItems(context, std::move(items), index);
    };
    services.push = [](QString page, QVariantMap properties) {
        return Navigator::instance().push(std::move(page), std::move(properties));
    };
    services.download = [](QUrl url, QString name, NetworkScreenServices::Headers headers) {
        return StreamDownload::start(std::move(url), std::move(name), std::move(headers));
    };
    // Inside the lambda the name means the function above, not the member being set, so it does
    // not call itself.
    services.promptStreamUrl = [] { return promptStreamUrl(); };
    services.chooseStreamAction = [](QString label, QString url, QVariantList rows) {
        return chooseStreamAction(std::move(label), std::move(url), std::move(rows));
    };
    services.promptRename = [](QString name, QString hint) {
        return promptRename(std::move(name), std::move(hint));
    };
    services.promptWebDavServer = [] { return promptWebDavServer(); };
    services.showProgress = []() -> std::unique_ptr<NetworkProgress> {
        return std::make_unique<DialogProgress>();
    };
    return services;
}
