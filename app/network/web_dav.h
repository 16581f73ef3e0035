#pragma once

// WebDAV: the user's saved servers and folder listings with PROPFIND (depth 1) and HTTP Basic
// authentication. Static; UI thread (parse is pure and runs anywhere).
//
// The saved list lives under "webdav_servers_v1" as a JSON array of {"name", "url", "user"} in
// the user's order; each password lives in the credential store under the server's address
// text. servers(), add() and remove() run on the list's own serial queue, so two changes started
// together both land. A password the store could not read is unknown: nothing writes or deletes
// it until the user saves that server again.

#include "app/network/web_dav_entry.h"
#include "app/network/web_dav_error.h"
#include "app/network/web_dav_server.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class CredentialStore;

// The limits of one listing; tests shrink them.
struct WebDavLimits {
    // Connecting, the wait for the answer's headers, and the whole body.
    std::chrono::milliseconds step{12000};
    // A larger answer is unreachable: no listing needs it.
    qint64 maxBody = 32 * 1024 * 1024;
    // The TLS settings; none keeps the default (system CAs, full verification).
    std::optional<QSslConfiguration> ssl;
};

class WebDav {
public:
    // The saved servers in saved order, each with its stored password. Passwords that an older
    // save kept in the list ("pass") move to the credential store here, and the list is
    // rewritten without them once they are stored (a refused rewrite is tried again at the next
    // read). An unreadable list gives no servers. Never fails.
    static QCoro::Task<QList<WebDavServer>> servers();

    // Saves the server at the end of the list, in place of any saved server with its address.
    // Its password is stored first (an empty one removes the stored entry; an unknown one is
    // left alone); when the store refuses it, add fails with CredentialStoreError and nothing is
    // saved. Fails with PreferenceWriteError when the list's write is refused.
    static QCoro::Task<void> add(WebDavServer server);

    // Forgets every saved server with the server's address, then deletes that address's stored
    // password (only that one). Fails with PreferenceWriteError, or CredentialStoreError when the
    // password could not be deleted (the list is saved without the server all the same).
    static QCoro::Task<void> remove(WebDavServer server);

    // The entries of the folder: folders first, then files, each group by name ignoring case.
    // Fails with WebDavException: unauthorized (401, 403), notFound (404), notWebDav (another
    // status than 207, a body that is not XML), unreachable (anything else). Up to 5 redirects
    // are followed with the login when they stay on the folder's host, scheme and port or move
    // from http to https there; any other is redirectedElsewhere, naming where it leads, so the
    // server's password never goes to another host or in the clear. Entries are resolved against
    // the address that answered.
    static QCoro::Task<QList<WebDavEntry>> list(WebDavServer server, QUrl folder,
                                                WebDavLimits limits = {});

    // The entries of a multistatus body for the folder, sorted as list() gives them. Elements
    // are matched by local name. Responses for the folder itself, without a usable href, or on
    // another scheme, host or port than the folder are left out. Throws WebDavException
    // (notWebDav) for a body that is not XML, has a DTD, nests a response in a response or
    // elements more than 64 deep.
    static QList<WebDavEntry> parse(const QString& body, const QUrl& folder);

    // The store that keeps the passwords; null puts the keychain back. For tests.
    static void setCredentialStoreForTesting(CredentialStore* store);
};
