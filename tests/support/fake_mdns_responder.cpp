/*
 * Listens on one UDP socket and replies to each query through sockets bound to the answers' own
 * addresses, because a datagram's source is the address its socket is bound to. The query's
 * content is stored but not examined.
 */
#include "support/fake_mdns_responder.h"

#include <QNetworkDatagram>

namespace testing_support {

FakeMdnsResponder::FakeMdnsResponder(QList<Answer> answers, QHostAddress address)
    : answers_(std::move(answers)) {
    if (!listener_.bind(address, 0)) {
        qFatal("the mDNS responder cannot bind: %s", qPrintable(listener_.errorString()));
    }
    for (const Answer& answer : answers_) {
        // Binding the senders up front makes an unusable address abort at construction, not during
        // a search.
        senderFor(answer.from);
    }
    connect(&listener_, &QUdpSocket::readyRead, this, [this] {
        while (listener_.hasPendingDatagrams()) {
            const QNetworkDatagram query = listener_.receiveDatagram();
            queries_.append(query.data());
            for (const Answer& answer : answers_) {
                senderFor(answer.from)
                    .writeDatagram(answer.packet, query.senderAddress(), query.senderPort());
            }
        }
    });
}

QUdpSocket& FakeMdnsResponder::senderFor(const QHostAddress& from) {
    // A second socket on this address would answer from a port other than the queried one.
    if (from.isEqual(listener_.localAddress())) {
        return listener_;
    }
    auto& socket = senders_[from.toString()];
    if (!socket) {
        socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(from, 0)) {
            qFatal("the mDNS responder cannot bind %s: %s", qPrintable(from.toString()),
                   qPrintable(socket->errorString()));
        }
    }
    return *socket;
}

} // namespace testing_support
