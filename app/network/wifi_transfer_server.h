#pragma once

// Lets a browser on another machine of the LAN send video and music files to this one: it
// serves a small upload page under http://ADDRESS:PORT/TOKEN/ and stores every file uploaded
// through it in the Videos or Music folder's "Vexalune" subfolder (publicDirectoryFor), or
// wherever its folder chooser says. ADDRESS is the first IPv4 address of the first LAN interface
// (mobile-data, tunnel and dummy interfaces left out), and the listener is bound to it alone, on
// an ephemeral port; TOKEN is 6 characters from the system's secure generator, new for every
// start, so an earlier page URL stops working. The token is never logged.
//
// Requests outside the token are answered 403 and counted; the limit's request (the 30th) stops
// the server, which then tells its stopped hook; the page URL must be started anew.
//
// The HTTP side runs on a thread of its own for each start (WifiTransferThread), which writes the
// uploads to disk as they arrive. The object lives on the UI thread and its hooks are called
// there; the folder chooser is called on the HTTP thread.

#include "app/async/alive_guard.h"
#include "app/network/wifi_transfer_limits.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class WifiTransferThread;

class WifiTransferServer {
public:
    // The folder for a received file of that (safe) name; called on the HTTP thread.
    using DirectoryFor = std::function<QString(const QString& name)>;
    using LanAddress = std::function<std::optional<QString>()>;

    WifiTransferServer(DirectoryFor directoryFor, std::function<void(const QString&)> onReceived,
                       std::function<void()> onStopped, WifiTransferLimits limits = {});
    ~WifiTransferServer();
    WifiTransferServer(const WifiTransferServer&) = delete;
    WifiTransferServer& operator=(const WifiTransferServer&) = delete;

    // Stops the previous run, then serves the page at a LAN address and gives the page's URL;
    // none when the machine has no LAN address (nothing is bound). Fails with SocketException
    // when the listener cannot be bound, and "server stopped" when stop() or another start
    // came meanwhile.
    QCoro::Task<std::optional<QString>> start();
    // Closes the listener and cuts every connection (uploads in progress lose their files);
    // completes when the HTTP thread has ended.
    QCoro::Task<void> stop();

    // The folder for a received file: "Music" for an audio name, else "Movies", under the
    // storage root, then "Vexalune"; without a storage root, the user's Music or Videos folder,
    // then "Vexalune". Any thread.
    static QString publicDirectoryFor(const QString& name);
    // The root of the device's shared storage: empty on this desktop unless the phone's
    // "storageRoot" answer set it; empty again gives the user's own folders. Any thread.
    static QString storageRoot();
    static void setStorageRoot(const QString& root);

    // The file name to store an upload of that name under: the part after the last "/" or
    // "\", cleaned for the file system (StreamDownload::fileName) with its extension in lower
    // case; none for none, and unless it ends in a known video or audio extension. Any thread.
    static std::optional<QString> safeName(const std::optional<QString>& name);

    // The first IPv4 address that is not loopback of the first LAN interface with one
    // (Upnp::isLocalInterface); none without one or when listing fails.
    static std::optional<QString> _lanAddress();
    // A new token: 6 characters from "abcdefghjkmnpqrstuvwxyz23456789".
    static QString newToken();

    // Whether a listener is bound (between a successful start and stop or the self-stop).
    bool running() const { return thread_ != nullptr; }
    // The first path segment of the page URL; empty until the first start.
    const QString& token() const { return token_; }
    // Requests outside the token since the last start.
    int badRequests() const;
    std::optional<quint16> port() const { return port_; }
    // Open browser connections now.
    int connectionCount() const;
    const WifiTransferLimits& limits() const { return limits_; }

    // Replaces _lanAddress (tests serve on loopback); empty restores it.
    void setLanAddressForTesting(LanAddress lanAddress) { lanAddress_ = std::move(lanAddress); }

private:
    // The limit's bad request was answered: stop, then tell.
    QCoro::Task<void> stopOnBadRequests(quint64 epoch);

    DirectoryFor directoryFor_;
    std::function<void(const QString&)> onReceived_;
    std::function<void()> onStopped_;
    WifiTransferLimits limits_;
    LanAddress lanAddress_;
    std::shared_ptr<WifiTransferThread> thread_;
    std::shared_ptr<std::atomic<int>> badRequests_ = std::make_shared<std::atomic<int>>(0);
    QString token_;
    std::optional<quint16> port_;
    quint64 epoch_ = 0;       // each start and stop moves it on
    async::AliveGuard guard_; // last: dies first
};
