#pragma once

// Apache mod_dav on loopback as the peer of the WebDAV benchmarks (apache2-bin, from
// scripts/install-bench-peers.sh or scripts/install-deps.sh --tests), with a folder of 1,000
// entries: every tenth a folder holding a clip, the others songs of growing sizes. UI thread;
// the constructor starts Apache and writes the folder.

#include "app/network/web_dav_server.h"
#include "peers/apache_dav.h"

#include <QString>
#include <QUrl>

namespace bench {

class ApachePeer {
public:
    ApachePeer();

    // Empty once Apache runs with the folder written; else what went wrong.
    const QString& error() const { return apache_.error(); }
    // The saved server of Apache's /dav/, with the login Apache accepts.
    const WebDavServer& server() const { return server_; }
    // The folder of 1,000 entries, /dav/big/.
    const QUrl& folder() const { return folder_; }

private:
    testing_peers::ApacheDav apache_;
    WebDavServer server_;
    QUrl folder_;
};

} // namespace bench
