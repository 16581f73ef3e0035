/*
 * Gathers the bytes of each connection until one whole request has arrived, records it, asks the
 * handler for an answer and writes that answer back according to its mode. A connection stays in
 * pending_ only while its request is incomplete, so it carries one request at most. The work is
 * driven by socket and timer signals, so the test's event loop has to turn for a request to be
 * read or answered.
 */
#include "support/fake_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace testing_support {

HttpAnswer HttpAnswer::xml(QByteArray body, int status) {
    HttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

HttpAnswer HttpAnswer::silent() {
    HttpAnswer answer;
    answer.mode = Mode::Silent;
    return answer;
}

FakeHttpServer::FakeHttpServer(QHostAddress address) {
    connect(&server_, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
    if (!server_.listen(address, 0)) {
        qFatal("the fake HTTP server cannot listen: %s", qPrintable(server_.errorString()));
    }
}

// The filler sockets are created without a parent, so they have to be deleted here.
FakeHttpServer::~FakeHttpServer() {
    qDeleteAll(fillers_);
}

void FakeHttpServer::serve(const QByteArray& path, HttpAnswer answer) {
    handler_ = [path, answer](const HttpRequest& request) {
        // The path is the whole second word of the request line, so a query string has to match as
        // well.
        if (request.path == path) {
            return answer;
        }
        return HttpAnswer::xml("not found", 404);
    };
}

void FakeHttpServer::refuseAccept() {
    // Listening again with a backlog of 0 leaves room for one queued connection, taken by a
    // filler; the kernel drops the handshakes of every connection after it.
    const QHostAddress address = server_.serverAddress();
    const quint16 port = server_.serverPort();
    server_.close();
    server_.setListenBacklogSize(0);
    if (!server_.listen(address, port)) {
        qFatal("the fake HTTP server cannot listen again: %s", qPrintable(server_.errorString()));
    }
    // Without the pause the server would accept the fillers and empty the queue again.
    server_.pauseAccepting();
    for (int i = 0; i < 2; ++i) {
        auto* filler = new QTcpSocket;
        filler->connectToHost(address, port);
        fillers_.append(filler);
    }
}

QUrl FakeHttpServer::url(const QByteArray& path) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(server_.serverAddress().toString());
    url.setPort(server_.serverPort());
    url.setPath(QString::fromUtf8(path));
    return url;
}

void FakeHttpServer::onConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        // Moves the socket from server_ to this object. Children are deleted in the QObject base
        // destructor, after this object's connections are cut, so a socket closing then cannot
        // call the lambda below, which uses the already destroyed pending_.
        socket->setParent(this);
        pending_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadable(QTcpSocket* socket) {
    if (!pending_.contains(socket)) {
        socket->readAll();
        return;
    }
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    HttpRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
        }
    }
    // A request without this header counts as having no body. With headerEnd at 60 and a length of
    // 10 the request is complete at 74 bytes, 4 of them the separator after the headers.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    // Ends the life of buffer, whose bytes were copied into request before. Data that still
    // arrives on this connection is discarded from here on.
    pending_.remove(socket);
    requests_.append(request);
    answer(socket, request);
}

void FakeHttpServer::answer(QTcpSocket* socket, const HttpRequest& request) {
    const HttpAnswer answer = handler_ ? handler_(request) : HttpAnswer::xml("not found", 404);
    if (answer.mode == HttpAnswer::Mode::Silent) {
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
    for (const auto& [name, value] : answer.headers) {
        head += name + ": " + value + "\r\n";
    }
    const qint64 length = answer.announcedLength >= 0 ? answer.announcedLength : answer.body.size();
    if (!answer.noLength) {
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (answer.mode == HttpAnswer::Mode::Whole) {
        socket->write(head + answer.body);
        // With an announced length the connection stays open: 5 bytes sent under an announced 100
        // leave the client waiting for the other 95.
        if (answer.announcedLength < 0) {
            socket->disconnectFromHost();
        }
        return;
    }
    socket->write(head);
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = answer.body] {
        // Three bytes with a gap of 100 ms leave at about 100, 200 and 300 ms; the tick at 400 ms
        // closes the connection.
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(answer.gap);
}

} // namespace testing_support
