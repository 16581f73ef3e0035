#pragma once

// What one run of the Wi-Fi upload server's HTTP thread serves, fixed when it starts: the bound
// listening socket, the token, the upload page, the folder chooser, the limits, the shared count
// of bad requests and the hooks told of stored files and of the last bad request allowed. Never
// changed once the thread runs, so the thread reads it without a lock.

#include "app/network/wifi_transfer_limits.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

struct WifiTransferSetup {
    int listener = -1; // a bound, listening IPv4 socket; the thread takes it over
    QByteArray token;
    QByteArray page; // the upload page, UTF-8 HTML
    // The folder a received file of that (safe) name goes to; called on the HTTP thread.
    std::function<QString(const QString& name)> directoryFor;
    WifiTransferLimits limits;
    // Requests outside the token since the start; counted by every connection at once.
    std::shared_ptr<std::atomic<int>> badRequests = std::make_shared<std::atomic<int>>(0);
    // Called on the HTTP thread: a file is stored at that path; the bad request that reached the
    // limit has been answered. Each posts to the UI thread; empty: nobody listens.
    std::function<void(const QString& file)> received;
    std::function<void()> limitReached;
};
