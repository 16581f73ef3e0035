/*
 * Each accepted connection carries one frame: after the uid check, serve() feeds the arriving
 * bytes to a decoder of its own until the frame is complete, hands it to the handler and answers
 * one byte. The socket owns the timer and is deleted once it disconnects, so every way out ends by
 * closing the connection.
 */
#include "host/platform/instance_server.h"

#include "host/platform/forward_frame.h"
#include "host/platform/host_log.h"
#include "host/platform/instance_protocol.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The runtime folder is private already; the uid check also covers a socket path that was
// given explicitly or a folder with loose permissions.
bool peerIsSameUser(const QLocalSocket* socket) {
    // The kernel fills in these credentials, so they do not depend on anything the peer sends. If
    // they cannot be read, the peer counts as a stranger.
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    const auto descriptor = static_cast<int>(socket->socketDescriptor());
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    return credentials.uid == getuid();
}

} // namespace

InstanceServer::InstanceServer(FrameHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString& socketPath) {
    // A leftover socket file would make listen() fail with the address in use.
    QLocalServer::removeServer(socketPath);
    if (!server_->listen(socketPath)) {
        qCWarning(lcHost) << "cannot listen for other launches:" << server_->errorString();
        return false;
    }
    return true;
}

void InstanceServer::close() {
    server_->close();
}

bool InstanceServer::isListening() const {
    return server_->isListening();
}

void InstanceServer::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            qCWarning(lcHost) << "refused a forward from another user";
            socket->abort();
            // serve() has not yet tied this socket's deletion to its disconnect, so it is done
            // here.
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void InstanceServer::serve(QLocalSocket* socket) {
    // Shared with the readyRead lambda, which keeps the partial frame between calls.
    auto decoder = std::make_shared<ForwardFrameDecoder>(instance_protocol::kMaxPayloadBytes);
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [socket] {
        qCWarning(lcHost) << "dropped a forward that did not arrive in time";
        socket->abort();
    });
    timeout->start(instance_protocol::kReceiveTimeout);
    // Covers the timeout, a refusal, a finished answer and a sender that leaves early.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, decoder, timeout] {
        // The frame is already decided: later bytes are read away and the handler is not called a
        // second time.
        if (decoder->status() != ForwardFrameDecoder::Status::NeedMore) {
            socket->readAll();
            return;
        }
        switch (decoder->feed(socket->readAll())) {
        case ForwardFrameDecoder::Status::NeedMore:
            return;
        case ForwardFrameDecoder::Status::Refused:
            qCWarning(lcHost) << "refused a forward over the size limit";
            timeout->stop();
            socket->abort();
            return;
        case ForwardFrameDecoder::Status::Complete:
            break;
        }
        timeout->stop();
        // Without a handler the answer is "not taken".
        const bool taken = handler_ && handler_(decoder->tag(), decoder->payload());
        socket->write(
            QByteArray(1, taken ? instance_protocol::kAckTaken : instance_protocol::kAckNotTaken));
        // Unlike abort(), this lets the pending answer byte go out before the socket closes.
        socket->disconnectFromServer();
    });
}
