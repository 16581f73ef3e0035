#pragma once

// Publishes one local file to cast receivers on the LAN over HTTP, for one cast session: the
// file is served under http://ADDRESS:PORT/TOKEN/media.EXT, with byte ranges and the DLNA
// streaming headers. ADDRESS is the machine's IPv4 address that best faces the receiver, and
// the listener is bound to it alone, on an ephemeral port; TOKEN is 16 random hexadecimal
// digits, new for every serve, so an earlier URL stops working. Neither the token nor the URL is
// ever logged.
//
// The HTTP side runs on a thread of its own for each serve (MediaServerThread): sendfile()
// blocks while a slow disk reads, and a receiver that reads nothing must never hold up the UI.
// Up to limits().connections clients at once, more wait in the kernel's queue; clients without
// the token cannot hold the slots (MediaHttpServer). A paused receiver keeps its connection
// without costing a thread.
//
// The object lives on the UI thread. stop() and the destructor close the listener and cut every
// connection; the destructor joins the HTTP thread, stop() waits for it without blocking.

#include "app/async/alive_guard.h"
#include "app/network/media_server_limits.h"
#include "app/network/media_server_setup.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class MediaServerThread;

class LocalMediaServer {
public:
    explicit LocalMediaServer(MediaServerLimits limits = {});
    ~LocalMediaServer();
    LocalMediaServer(const LocalMediaServer&) = delete;
    LocalMediaServer& operator=(const LocalMediaServer&) = delete;

    // Stops what is served, then serves file at the address facing receiverHost and gives its
    // URL. Fails with SocketException "no local network" when the machine has no IPv4 address
    // on a LAN interface, and "server stopped" when stop() or another serve() came meanwhile.
    QCoro::Task<QUrl> serve(QString file, std::optional<QString> receiverHost);
    // Forgets the file, closes the listener and cuts every connection; completes when the HTTP
    // thread has ended. The token and MIME type stay until the next serve.
    QCoro::Task<void> stop();

    // The address facing a receiver: with no receiver host the first address; otherwise the one
    // sharing the most leading dotted parts with it, the earlier on a tie.
    static QString pickLanAddress(const QStringList& addresses,
                                  const std::optional<QString>& receiverHost);
    // The machine's IPv4 addresses on LAN interfaces (NetworkAddresses: running, not loopback,
    // no link-local), in listing order, and the one facing the receiver; none without any.
    static std::optional<QString> _lanAddress(const std::optional<QString>& receiverHost);
    // A new token: 16 lower-case hexadecimal digits from the system's secure generator.
    static QString newToken();

    // Whether a listener is bound (between serve and stop).
    bool serving() const { return thread_ != nullptr; }
    // The file served, none when stopped.
    const std::optional<QString>& file() const { return file_; }
    // The MIME type of the last file served; "video/mp4" until the first serve.
    const QString& mimeType() const { return mimeType_; }
    // The first path segment of the last URL; empty until the first serve.
    const QString& token() const { return token_; }
    // The bound port while serving.
    std::optional<quint16> port() const { return port_; }
    // Open client connections now.
    int connectionCount() const;
    const MediaServerLimits& limits() const { return limits_; }

    // Told of every answer, on the UI thread (tests follow what a receiver asked for).
    void setObserver(std::function<void(const MediaRequestRecord&)> observer) {
        observer_ = std::move(observer);
    }

private:
    MediaServerLimits limits_;
    std::shared_ptr<MediaServerThread> thread_;
    std::optional<QString> file_;
    QString mimeType_ = QStringLiteral("video/mp4");
    QString token_;
    std::optional<quint16> port_;
    std::function<void(const MediaRequestRecord&)> observer_;
    quint64 epoch_ = 0;       // each serve and stop moves it on
    async::AliveGuard guard_; // last: dies first
};
