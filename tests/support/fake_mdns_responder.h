#pragma once

// A unicast stand-in for the Cast receivers of a LAN: a UDP socket on a loopback address that
// answers every query it receives with the scripted answers, in order, each sent from the
// loopback address it names (127.0.0.2, 127.0.0.3...), so one search sees several answering
// hosts. Records the queries. Same thread as the test.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

#include <map>
#include <memory>

namespace testing_support {

class FakeMdnsResponder : public QObject {
    Q_OBJECT
public:
    struct Answer {
        QHostAddress from;
        QByteArray packet;
    };

    explicit FakeMdnsResponder(QList<Answer> answers,
                               QHostAddress address = QHostAddress(QStringLiteral("127.0.0.2")));

    QHostAddress address() const { return listener_.localAddress(); }
    quint16 port() const { return listener_.localPort(); }
    const QList<QByteArray>& queries() const { return queries_; }

private:
    QUdpSocket& senderFor(const QHostAddress& from);

    QUdpSocket listener_;
    std::map<QString, std::unique_ptr<QUdpSocket>> senders_;
    QList<Answer> answers_;
    QList<QByteArray> queries_;
};

} // namespace testing_support
