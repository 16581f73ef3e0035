#pragma once

// A scripted HTTP/1.1 server on a loopback address over QTcpServer, for methods that cpp-httplib
// refuses (PROPFIND). It runs on the test's event loop, so a handler may answer at once, later
// (a timer parented to the socket) or never (a stall). Each connection carries one request and
// is closed after the answer. Test thread only.

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace network_test {

struct RawRequest {
    QByteArray method;
    QByteArray path;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

class RawHttpServer : public QObject {
public:
    // Writes the answer to the socket (or arranges to); the server closes it once written when
    // the handler returns true, and leaves it open otherwise.
    using Handler = std::function<bool(const RawRequest&, QTcpSocket&)>;

    explicit RawHttpServer(const QHostAddress& address = QHostAddress::LocalHost);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QUrl url(const QString& path) const;
    int requests() const { return m_requests; }
    const RawRequest& lastRequest() const { return m_last; }

    // A whole answer with a Content-Length.
    static QByteArray answer(int status, const QByteArray& body,
                             const QByteArray& extraHeaders = {});

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    Handler m_handler;
    int m_requests = 0;
    RawRequest m_last;
};

// A loopback port on which nothing listens.
int closedPort();

} // namespace network_test
