#pragma once

// A unicast stand-in for the devices on a LAN: a UDP socket on a loopback address that answers
// every datagram it receives (an M-SEARCH) with the scripted replies, in order, from its own
// address. Records what it received. Same thread as the test.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

namespace testing_support {

class FakeSsdpResponder : public QObject {
    Q_OBJECT
public:
    explicit FakeSsdpResponder(QList<QByteArray> replies,
                               QHostAddress address = QHostAddress(QStringLiteral("127.0.0.1")));

    QHostAddress address() const { return socket_.localAddress(); }
    quint16 port() const { return socket_.localPort(); }
    const QList<QByteArray>& received() const { return received_; }

    // A reply with the given LOCATION line (written as is after the status line).
    static QByteArray reply(const QByteArray& locationLine);

private:
    QUdpSocket socket_;
    QList<QByteArray> replies_;
    QList<QByteArray> received_;
};

} // namespace testing_support
