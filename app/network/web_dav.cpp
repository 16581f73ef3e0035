#include "app/network/web_dav.h"

#include "app/async/serial_queue.h"
#include "app/network/network_log.h"
#include "app/network/network_preference_keys.h"
#include "app/platform/credential_store.h"
#include "app/platform/http_exchange.h"
#include "app/platform/keychain_credential_store.h"
#include "app/platform/media_input_check.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_write_error.h"
#include "app/stores/stored_value.h"

#include <QStringDecoder>

#include <optional>

namespace {

const QString& key() {
    return NetworkPreferenceKeys::webDavServers;
}

async::SerialQueue& queue() {
    static async::SerialQueue value;
    return value;
}

CredentialStore*& storeForTesting() {
    static CredentialStore* store = nullptr;
    return store;
}

CredentialStore& credentials() {
    if (CredentialStore* store = storeForTesting()) {
        return *store;
    }
    static KeychainCredentialStore keychain(QStringLiteral("Vexalune WebDAV"));
    return keychain;
}

// One element of the saved list. An older save kept the password in the list itself; it stays
// there (legacyPass) until the credential store holds it.
struct SavedServer {
    WebDavServer server;
    std::optional<QString> legacyPass;
};

struct SavedList {
    QList<SavedServer> servers;
    bool damaged = false;
};

SavedList readList() {
    SavedList list;
    StoredValue::JsonRead stored = StoredValue::readJson(key(), StoredValue::Kind::Array);
    list.damaged = stored.damaged;
    for (const nlohmann::ordered_json& element : stored.value) {
        std::optional<WebDavServer> server = WebDavServer::fromJson(element);
        if (!server) {
            list.damaged = true;
            continue;
        }
        SavedServer saved{*server, std::nullopt};
        if (const nlohmann::ordered_json* pass = StoredValue::member(element, "pass")) {
            if (StoredValue::asText(*pass)) {
                saved.legacyPass = server->pass;
            }
        }
        list.servers.append(std::move(saved));
    }
    return list;
}

void writeList(const SavedList& list) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const SavedServer& saved : list.servers) {
        nlohmann::ordered_json object = saved.server.toJson();
        if (saved.legacyPass) {
            object["pass"] = StoredValue::text(*saved.legacyPass);
        }
        array.push_back(std::move(object));
    }
    PreferenceBatch batch;
    batch.keepAsideIf(list.damaged, key());
    batch.set(key(), StoredValue::encode(array));
    batch.commit();
}

void removeAddress(SavedList& list, const QUrl& url) {
    list.servers.removeIf([&url](const SavedServer& saved) { return saved.server.url == url; });
}

// Fills in each server's password from the credential store, and moves the passwords an older
// save left in the list into the store.
QCoro::Task<QList<WebDavServer>> loadServers() {
    SavedList list = readList();
    bool moved = false;
    for (SavedServer& saved : list.servers) {
        WebDavServer& server = saved.server;
        const CredentialRead read = co_await credentials().read(server.urlText());
        if (read.status == CredentialRead::Status::Found) {
            server.pass = read.secret;
            // The stored password is the one in force; the older copy just goes.
            moved = moved || saved.legacyPass.has_value();
            saved.legacyPass.reset();
        } else if (read.status == CredentialRead::Status::NoEntry) {
            if (saved.legacyPass && !saved.legacyPass->isEmpty()) {
                try {
                    co_await credentials().write(server.urlText(), *saved.legacyPass);
                    saved.legacyPass.reset();
                    moved = true;
                } catch (const CredentialStoreError&) {
                    // Kept in the list until a later start manages to store it.
                    qCWarning(lcNetwork) << "a saved WebDAV password stays in the list for now";
                }
            } else if (saved.legacyPass) {
                saved.legacyPass.reset();
                moved = true;
            }
        } else if (!saved.legacyPass) {
            server.passwordKnown = false;
        }
    }
    if (moved) {
        try {
            writeList(list);
        } catch (const PreferenceWriteError&) {
            // The passwords are stored; the next read finds them there and tries again.
            qCWarning(lcNetwork) << "the WebDAV list keeps older passwords until the next read";
        }
    }
    QList<WebDavServer> servers;
    servers.reserve(list.servers.size());
    for (const SavedServer& saved : list.servers) {
        servers.append(saved.server);
    }
    co_return servers;
}

} // namespace

QCoro::Task<QList<WebDavServer>> WebDav::servers() {
    return queue().run([] { return loadServers(); });
}

QCoro::Task<void> WebDav::add(WebDavServer server) {
    return queue().run([server = std::move(server)]() -> QCoro::Task<void> {
        // The password first: when it cannot be stored, the server is not saved either.
        if (server.passwordKnown) {
            if (server.pass.isEmpty()) {
                co_await credentials().remove(server.urlText());
            } else {
                co_await credentials().write(server.urlText(), server.pass);
            }
        }
        SavedList list = readList();
        removeAddress(list, server.url);
        WebDavServer saved = server;
        saved.pass.clear();
        list.servers.append(SavedServer{std::move(saved), std::nullopt});
        writeList(list);
    });
}

QCoro::Task<void> WebDav::remove(WebDavServer server) {
    return queue().run([server = std::move(server)]() -> QCoro::Task<void> {
        SavedList list = readList();
        removeAddress(list, server.url);
        writeList(list);
        co_await credentials().remove(server.urlText());
    });
}

void WebDav::setCredentialStoreForTesting(CredentialStore* store) {
    storeForTesting() = store;
}

namespace {

const QByteArray& propfindBody() {
    static const QByteArray body = QByteArrayLiteral(
        R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:"><d:prop>)"
        R"(<d:displayname/><d:resourcetype/><d:getcontentlength/></d:prop></d:propfind>)");
    return body;
}

// The most redirects one listing follows.
constexpr int kMaxRedirects = 5;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int portOf(const QUrl& url) {
    return url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// Whether the server's password may follow a redirect: to the same host on the same scheme and
// port, or from http to https there (which changes the port). Anything else could hand it to
// another machine or send it in the clear.
bool keepsTheLogin(const QUrl& from, const QUrl& to) {
    if (from.host().compare(to.host(), Qt::CaseInsensitive) != 0) {
        return false;
    }
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    if (fromScheme == toScheme) {
        return portOf(from) == portOf(to);
    }
    return fromScheme == u"http" && toScheme == u"https";
}

// One PROPFIND of depth 1 at the address, with the server's login.
HttpExchangeRequest propfindRequest(const WebDavServer& server, const QUrl& address,
                                    const WebDavLimits& limits) {
    HttpExchangeRequest request;
    request.method = QByteArrayLiteral("PROPFIND");
    request.url = address;
    request.body = propfindBody();
    request.headers = {{"Depth", "1"}, {"content-type", "application/xml; charset=utf-8"}};
    const WebDavServer::Headers headers = server.headers();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        request.headers.append({it.key().toUtf8(), it.value().toUtf8()});
    }
    // Redirects come back as answers: list() decides which one the password may follow (Qt
    // would send it to any host).
    request.redirects = HttpExchangeRequest::Redirects::Answer;
    request.idleLimit = limits.step;
    request.bodyLimit = limits.step;
    // One byte over the cap tells a body at the cap from a larger one.
    request.maxBody = limits.maxBody + 1;
    request.overflow = HttpExchangeRequest::Overflow::Cut;
    request.readBuffer = 64 * 1024;
    request.wantsBody = [](int status) { return status == 207; };
    request.ssl = limits.ssl;
    return request;
}

WebDavError errorOfStatus(int status) {
    if (status == 401 || status == 403) {
        return WebDavError::unauthorized;
    }
    if (status == 404) {
        return WebDavError::notFound;
    }
    return WebDavError::notWebDav;
}

} // namespace

QCoro::Task<QList<WebDavEntry>> WebDav::list(WebDavServer server, QUrl folder,
                                             WebDavLimits limits) {
    if (!MediaInputCheck::isWebAddress(folder)) {
        throw WebDavException(WebDavError::unreachable);
    }
    QUrl address = std::move(folder);
    for (int redirects = 0;; ++redirects) {
        const HttpExchangeResult result =
            co_await HttpExchange::run(propfindRequest(server, address, limits));
        if (result.outcome == HttpExchangeResult::Outcome::StatusRefused &&
            isRedirect(result.status) && !result.redirectTarget.isEmpty()) {
            QUrl target = address.resolved(result.redirectTarget);
            target.setUserInfo(QString());
            if (!MediaInputCheck::isWebAddress(target) || redirects == kMaxRedirects) {
                throw WebDavException(WebDavError::notWebDav);
            }
            if (!keepsTheLogin(address, target)) {
                throw WebDavException(WebDavError::redirectedElsewhere, target.authority());
            }
            address = std::move(target);
            continue;
        }
        switch (result.outcome) {
        case HttpExchangeResult::Outcome::Complete:
            break;
        case HttpExchangeResult::Outcome::StatusRefused:
            throw WebDavException(errorOfStatus(result.status));
        case HttpExchangeResult::Outcome::Cut:
        case HttpExchangeResult::Outcome::IdleTimeout:
        case HttpExchangeResult::Outcome::TimedOut:
        case HttpExchangeResult::Outcome::TooLarge:
        case HttpExchangeResult::Outcome::Failed:
            throw WebDavException(WebDavError::unreachable);
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(result.body);
        if (decoder.hasError()) {
            throw WebDavException(WebDavError::unreachable);
        }
        // Entries lie where the listing came from.
        co_return parse(text, address);
    }
}
