#pragma once

// A small HTTP/1.1 server on the test's own event loop for network tests: it records every
// request and answers each with what the handler says, then closes the connection. Answers can
// also stall (accept and say nothing), trickle their body a byte at a time, or announce a length
// they never send. With refuseAccept() the server stops taking connections, so new ones hang in
// the kernel's queue (a connect that never completes). Same thread as the test.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>

class QTcpSocket;

namespace testing_support {

struct HttpRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
};

struct HttpAnswer {
    enum class Mode { Whole, Silent, Trickle };

    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "text/xml"}};
    Mode mode = Mode::Whole;
    // Trickle: the gap between bytes.
    std::chrono::milliseconds gap{100};
    // Announced instead of the body's own length when set (the body is still what is sent).
    qint64 announcedLength = -1;
    // No Content-Length at all: the body ends when the connection closes.
    bool noLength = false;

    static HttpAnswer xml(QByteArray body, int status = 200);
    static HttpAnswer silent();
};

class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;

    explicit FakeHttpServer(QHostAddress address = QHostAddress(QStringLiteral("127.0.0.1")));
    ~FakeHttpServer() override;

    // Every request gets the handler's answer; without one, 404.
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // One path answered by a fixed answer; other paths 404 (replaces the handler).
    void serve(const QByteArray& path, HttpAnswer answer);

    // Stops accepting; the listen queue is one connection long, and that one is filled here.
    void refuseAccept();

    QUrl url(const QByteArray& path = "/") const;
    quint16 port() const { return server_.serverPort(); }
    const QList<HttpRequest>& requests() const { return requests_; }
    int connections() const { return connections_; }

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpRequest& request);

    QTcpServer server_;
    Handler handler_;
    QList<HttpRequest> requests_;
    int connections_ = 0;
    QMap<QTcpSocket*, QByteArray> pending_;
    QList<QTcpSocket*> fillers_;
};

} // namespace testing_support
