/*
 * Accepts connections on a port the system picks, gathers the bytes of each until a request is
 * whole, then counts it, stores it and hands it to the test's handler. The constructor wires new
 * connections to serve, which keeps a separate buffer per socket, while the count and the last
 * request are shared. All of it runs in event loop callbacks, so a test sees progress only while
 * its loop turns.
 */
#include "raw_http_server.h"

#include <QTcpSocket>

#include <memory>

namespace network_test {

RawHttpServer::RawHttpServer(const QHostAddress& address) {
    m_server.listen(address, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            serve(socket);
        }
    });
}

QUrl RawHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://%1:%2%3")
                    .arg(m_server.serverAddress().toString())
                    .arg(m_server.serverPort())
                    .arg(path),
                QUrl::StrictMode);
}

QByteArray RawHttpServer::answer(int status, const QByteArray& body,
                                 const QByteArray& extraHeaders) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " Scripted\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void RawHttpServer::serve(QTcpSocket* socket) {
    // The closure shares ownership of the buffer, as the bytes must outlive this call.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        RawRequest request;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.path = start.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0) {
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
            }
        }
        // A missing header gives an empty value, which converts to 0, so a request without a body
        // is whole at its blank line.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // The 4 counts the blank line's bytes: with end at 50 and a length of 10, the request is
        // whole at 64.
        if (buffer->size() < end + 4 + length) {
            return;
        }
        request.body = buffer->mid(end + 4, length);
        buffer->clear();
        // Stops listening before the handler runs, so later bytes cannot start a second request.
        QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
        ++m_requests;
        m_last = request;
        if (m_handler && m_handler(request, *socket)) {
            // Closes only after the bytes still waiting in the socket are written.
            socket->disconnectFromHost();
        }
    });
}

int closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace network_test
