/*
 * Takes its port in the constructor, so url() works before start(), and then listens on one thread
 * that start() launches and the destructor joins.
 */
#include "httplib_server.h"

namespace network_test {

HttplibServer::HttplibServer(const char* address) : m_address(QString::fromLatin1(address)) {
    m_port = m_server.bind_to_any_port(address);
    // Runs ahead of the routing, so a request that matches no route is counted too; Unhandled lets
    // the routing go on.
    m_server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        ++m_requests;
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

HttplibServer::~HttplibServer() {
    // Set before stop(), so a handler in pause() leaves within about 5 ms and does not hold up the
    // join.
    m_cancelled = true;
    m_server.stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void HttplibServer::start() {
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // Returns once the server is running, so a test can send its request straight away.
    while (!m_server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

QUrl HttplibServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://%1:%2%3").arg(m_address).arg(m_port).arg(path),
                QUrl::StrictMode);
}

bool HttplibServer::pause(std::chrono::milliseconds time) const {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        if (m_cancelled.load()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !m_cancelled.load();
}

} // namespace network_test
