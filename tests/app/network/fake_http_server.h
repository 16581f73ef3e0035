#pragma once

// A scripted HTTP server on a loopback address (cpp-httplib), for the faults real servers do not
// show on demand: statuses, stalls, slow drips, huge bodies, redirects. It serves on its own
// threads; handlers must only touch what is safe across threads. Counts the requests it got.
// Stalling handlers wait on cancelled(), which the destructor sets, so stopping never hangs.

#include <httplib.h>

#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

namespace network_test {

class FakeHttpServer {
public:
    // Binds an ephemeral port on the address (127.0.0.1, or another loopback address such as
    // 127.0.0.2 to play a second host).
    explicit FakeHttpServer(const char* address = "127.0.0.1");
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // Register handlers before start().
    httplib::Server& routes() { return m_server; }
    void start();

    QUrl url(const QString& path) const;
    int port() const { return m_port; }
    int requests() const { return m_requests.load(); }

    // True once the server is being stopped.
    bool cancelled() const { return m_cancelled.load(); }
    // Sleeps for the time or until the server stops; false when it stopped.
    bool pause(std::chrono::milliseconds time) const;

private:
    QString m_address;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_cancelled{false};
};

} // namespace network_test
