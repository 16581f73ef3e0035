#pragma once

// A scripted HTTP server on a loopback address over cpp-httplib, serving on threads of its own
// (so it keeps answering while a test blocks): statuses, stalls, slow drips, huge bodies and
// redirects for the list fetch. Handlers must only touch what is safe across threads. Counts the
// requests it got. Stalling handlers wait through pause(), which the destructor ends, so
// stopping never hangs. (testing_support::FakeHttpServer runs on the test's event loop instead.)

#include <httplib.h>

#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

namespace network_test {

class HttplibServer {
public:
    // Binds an ephemeral port on the address (127.0.0.1, or another loopback address such as
    // 127.0.0.2 to play a second host).
    explicit HttplibServer(const char* address = "127.0.0.1");
    ~HttplibServer();
    HttplibServer(const HttplibServer&) = delete;
    HttplibServer& operator=(const HttplibServer&) = delete;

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
