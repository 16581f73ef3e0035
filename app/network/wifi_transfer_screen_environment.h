#pragma once

// What the Wi-Fi transfer screen needs from outside, replaceable by tests: whether this
// platform receives at all, the phone's "storageRoot" and "scanFile" calls, the server it runs
// and the wake lock. Empty members take the program's own (see WifiTransferScreenState).

#include "app/network/wifi_transfer_server.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class WakeLock;

struct WifiTransferScreenEnvironment {
    using MakeServer = std::function<std::unique_ptr<WifiTransferServer>(
        WifiTransferServer::DirectoryFor directoryFor,
        std::function<void(const QString&)> onReceived, std::function<void()> onStopped)>;

    // Whether this platform can receive (this desktop always; a phone from Android 11).
    std::function<QCoro::Task<bool>()> supported;
    // The device's answer to "storageRoot"; none or empty leaves the root as it is.
    std::function<QCoro::Task<std::optional<QString>>()> storageRoot;
    // Asks the device's media library to index a received file; its answer is not used.
    std::function<void(const QString& path)> scanFile;
    MakeServer makeServer;
    // WakeLock::system() when null.
    WakeLock* wakeLock = nullptr;
};
