#pragma once

// The HTTP thread of one run of the Wi-Fi upload server: it listens on the setup's socket, hands
// each accepted connection to a WifiTransferConnection (closing those beyond the limit at once),
// and turns its event loop until quit() or destruction; then the connections go, removing the
// files of uploads still in progress, and the listener closes. Uploads are written here, so a
// slow disk never holds up the UI thread, and the thread runs at a lower priority than the one
// that started it, so neither does a busy machine. SIGPIPE is blocked on this thread alone.
//
// The object lives on the UI thread, which starts, quits and joins it; the destructor quits and
// joins. The hooks given to it are called on the UI thread.

#include "app/network/wifi_transfer_setup.h"

#include <QThread>

#include <atomic>
#include <functional>

class WifiTransferThread : public QThread {
    Q_OBJECT
public:
    // received: a file is stored; limitReached: the last bad request allowed was answered.
    WifiTransferThread(WifiTransferSetup setup, std::function<void(const QString&)> received,
                       std::function<void()> limitReached);
    ~WifiTransferThread() override;

    const WifiTransferSetup& setup() const { return setup_; }
    // Open connections now; any thread.
    int connectionCount() const { return connections_.load(); }

    // Whether run() has returned (the connections and the listener are gone); any thread.
    bool ended() const { return ended_.load(); }
    // Called once on the UI thread after run() has returned; replaces an earlier callback.
    // Check ended() after setting it: a thread that ended before calls nothing.
    void whenEnded(std::function<void()> callback) { onEnded_ = std::move(callback); }

protected:
    void run() override;

private:
    WifiTransferSetup setup_;
    std::atomic<int> connections_{0};
    std::atomic<bool> ended_{false};
    std::function<void()> onEnded_; // UI thread only
};
