#pragma once

// The limits of the Wi-Fi upload server. The defaults are the ones browsers on the LAN get;
// tests shrink them and replace the free-space reading.

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

struct WifiTransferLimits {
    // Open connections; a connection beyond them is closed at once.
    int connections = 32;
    // A request head longer than this is answered with 400.
    qsizetype headBytes = 16 * 1024;
    // A begun request head must be complete within this.
    std::chrono::milliseconds head{30000};
    // A kept connection with no request begun is closed after this, and an upload that sends
    // nothing for this long is given up (its partial file removed).
    std::chrono::milliseconds idle{120000};
    // The 30th request outside the token stops the server.
    int badRequests = 30;
    // Space left free on the target's file system: an upload that would leave less is refused
    // with 413, before writing (from its declared length) and while writing (other uploads and
    // programs fill the disk too).
    qint64 spaceMargin = 256LL * 1024 * 1024;
    // How often, in bytes written, the free space is read again during an upload.
    qint64 spaceCheckEvery = 16LL * 1024 * 1024;
    // The bytes available to this user in the folder's file system; none when unknown (the
    // upload then fails with 500). Called on the server's thread. Empty: QStorageInfo.
    std::function<std::optional<qint64>(const QString& folder)> freeSpace;
};
