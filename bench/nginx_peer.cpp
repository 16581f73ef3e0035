/*
 * Runs nginx as a child process for as long as a peer object lives, and picks loopback ports for
 * it. Starting writes a configuration into the given folder, launches nginx on it and then probes
 * the port by connecting until something accepts. Failures come back as text and an empty string
 * means ready, so a caller checks the result before measuring. Destruction ends the child.
 */
#include "bench/nginx_peer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace bench {
namespace {

// The kernel completes the handshake for a listening socket, so this turns true before a worker
// has accepted anything. The probe sends no request.
bool listens(quint16 port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool up = ::connect(socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    ::close(socket);
    return up;
}

} // namespace

bool NginxPeer::installed() {
    if (QStandardPaths::findExecutable(QStringLiteral("nginx")).isEmpty() &&
        QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")})
            .isEmpty()) {
        std::printf("nginx is not installed (scripts/install-bench-peers.sh): measuring "
                    "Vexalune's server alone\n");
        return false;
    }
    return true;
}

NginxPeer::~NginxPeer() {
    // The wait keeps the port and the folder in use until nginx is gone, for 5 seconds at most.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        process_.waitForFinished(5000);
    }
}

QString NginxPeer::start(const QString& dir, quint16 port, const QString& httpLines) {
    // mkpath also creates dir itself when missing, which the writing of nginx.conf below relies
    // on.
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        QDir(dir).mkpath(QString::fromLatin1(temp));
    }
    // "daemon off" keeps nginx as the direct child, so process_ can watch and end it. The three
    // arguments are filled in one pass, so a %1 inside httpLines stays as written.
    const QString config =
        QStringLiteral("daemon off;\n"
                       "worker_processes 1;\n"
                       "pid %1/nginx.pid;\n"
                       "error_log %1/error.log;\n"
                       "%2"
                       "events { worker_connections 1024; }\n"
                       "http {\n"
                       "  access_log off;\n"
                       "  client_body_temp_path %1/client_body;\n"
                       "  proxy_temp_path %1/proxy;\n"
                       "  fastcgi_temp_path %1/fastcgi;\n"
                       "  uwsgi_temp_path %1/uwsgi;\n"
                       "  scgi_temp_path %1/scgi;\n"
                       "%3"
                       "}\n")
            .arg(dir,
                 // Its workers would drop to nobody, who cannot use our temporary folder.
                 ::geteuid() == 0 ? QStringLiteral("user root root;\n") : QString(), httpLines);
    QFile file(dir + QStringLiteral("/nginx.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
        return QStringLiteral("cannot write nginx.conf");
    }
    // Closing flushes the buffered text to disk before nginx reads it.
    file.close();
    // Merged, so the "nginx ended" message below includes what nginx wrote to stderr.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("nginx"),
                   {QStringLiteral("-e"), dir + QStringLiteral("/error.log"), QStringLiteral("-p"),
                    dir, QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf")});
    if (!process_.waitForStarted()) {
        return process_.errorString();
    }
    // Up to 100 probes with 50 ms waits between them, so about 5 seconds. The wait doubles as the
    // check for an early exit, such as on a rejected configuration.
    for (int i = 0; i < 100; ++i) {
        if (listens(port)) {
            return {};
        }
        if (process_.waitForFinished(50)) {
            return QStringLiteral("nginx ended: ") + QString::fromUtf8(process_.readAll());
        }
    }
    return QStringLiteral("nginx did not listen");
}

quint16 freeLoopbackPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays 0, so bind lets the kernel choose a free one and getsockname reads it back.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(socket);
    return ntohs(address.sin_port);
}

} // namespace bench
