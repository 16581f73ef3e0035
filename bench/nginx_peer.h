#pragma once

// nginx on loopback as the peer a server benchmark measures ours beside (nginx comes from
// scripts/install-bench-peers.sh). It runs in a folder of its own with its temporary folders
// there, a single worker and no access log; the benchmark gives the lines of the http block
// that make it the server it compares with. UI thread; start() waits until nginx listens.

#include <QProcess>
#include <QString>

namespace bench {

class NginxPeer {
public:
    // Says so and gives false when nginx is not installed (the benchmark measures ours alone).
    static bool installed();

    ~NginxPeer();

    // Starts nginx in dir with these lines inside its http block (its server listening on
    // 127.0.0.1:port among them) and waits until it listens there; empty on success, else what
    // went wrong.
    QString start(const QString& dir, quint16 port, const QString& httpLines);

private:
    QProcess process_;
};

// A loopback TCP port that was free a moment ago.
quint16 freeLoopbackPort();

} // namespace bench
