/*
 * Answers from the socket's readyRead signal, so the thread must run its event loop for replies to
 * go out.
 */
#include "support/fake_ssdp_responder.h"

#include <QNetworkDatagram>

namespace testing_support {

FakeSsdpResponder::FakeSsdpResponder(QList<QByteArray> replies, QHostAddress address)
    : replies_(std::move(replies)) {
    // Port 0 lets the system pick a free port, which the test then reads from port().
    if (!socket_.bind(address, 0)) {
        qFatal("the SSDP responder cannot bind: %s", qPrintable(socket_.errorString()));
    }
    connect(&socket_, &QUdpSocket::readyRead, this, [this] {
        // Empties the queue, since one readyRead may stand for several datagrams.
        while (socket_.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket_.receiveDatagram();
            received_.append(datagram.data());
            for (const QByteArray& reply : replies_) {
                socket_.writeDatagram(reply, datagram.senderAddress(), datagram.senderPort());
            }
        }
    });
}

QByteArray FakeSsdpResponder::reply(const QByteArray& locationLine) {
    return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\n" + locationLine +
           "\r\nST: upnp:rootdevice\r\nUSN: uuid:x::upnp:rootdevice\r\n\r\n";
}

} // namespace testing_support
