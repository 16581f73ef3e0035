#pragma once

// One UDP search on a socket of its own: binds any IPv4 port, sends the request a number of
// times with a gap between sends, then listens, and hands every valid datagram that arrives
// meanwhile to the handler. A socket error ends the search early, keeping what arrived. Owns the
// socket and the wait timer; lives on the calling thread (UI thread) until run() has finished.

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QString>
#include <QTimer>
#include <QUdpSocket>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class DatagramSearch {
public:
    struct Plan {
        QHostAddress endpoint;
        quint16 port = 0;
        int sends = 1;
        std::chrono::milliseconds gap{0};
        std::chrono::milliseconds listen{0};
        QAbstractSocket::BindMode bindMode = QAbstractSocket::DefaultForPlatform;
        // The multicast TTL set on the socket once bound; 0 leaves the system's default.
        int multicastTtl = 0;
    };

    DatagramSearch(Plan plan, std::function<void(const QNetworkDatagram&)> onDatagram);
    DatagramSearch(const DatagramSearch&) = delete;
    DatagramSearch& operator=(const DatagramSearch&) = delete;

    // Sends and listens as planned; the socket's error text when an error ended the search, none
    // when it ran its course. The socket is closed when it returns.
    QCoro::Task<std::optional<QString>> run(QByteArray request);

private:
    Plan plan_;
    std::function<void(const QNetworkDatagram&)> onDatagram_;
    QTimer wait_;
    QUdpSocket socket_;
    bool failed_ = false;
};
