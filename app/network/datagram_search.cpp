/*
 * Sends one request several times over UDP and hands the replies to a handler while a coroutine
 * sleeps on a timer. The socket's signals arrive during those sleeps: datagrams go to the handler,
 * and an error sets the flag that run() tests after each sleep.
 */
#include "app/network/datagram_search.h"

#include <qcoro/qcorotimer.h>

#include <QVariant>

#include <utility>

DatagramSearch::DatagramSearch(Plan plan, std::function<void(const QNetworkDatagram&)> onDatagram)
    : plan_(std::move(plan)), onDatagram_(std::move(onDatagram)) {
    wait_.setSingleShot(true);
    QObject::connect(&socket_, &QUdpSocket::errorOccurred, &wait_,
                     [this](QAbstractSocket::SocketError) {
                         // A socket error ends the search with what it has.
                         failed_ = true;
                         // Restarting with zero wakes the sleeping run() at once instead of after
                         // the full gap or listen time.
                         if (wait_.isActive()) {
                             wait_.start(0);
                         }
                     });
    QObject::connect(&socket_, &QUdpSocket::readyRead, &socket_, [this] {
        while (socket_.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket_.receiveDatagram();
            if (!datagram.isValid()) {
                break;
            }
            onDatagram_(datagram);
        }
    });
}

QCoro::Task<std::optional<QString>> DatagramSearch::run(QByteArray request) {
    failed_ = false;
    if (!socket_.bind(QHostAddress::AnyIPv4, 0, plan_.bindMode)) {
        failed_ = true;
    } else if (plan_.multicastTtl > 0) {
        socket_.setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(plan_.multicastTtl));
    }
    for (int i = 0; i < plan_.sends && !failed_; ++i) {
        if (socket_.writeDatagram(request, plan_.endpoint, plan_.port) < 0) {
            failed_ = true;
            break;
        }
        // The gap follows the last send too, so 3 sends with a 200 ms gap and a 1000 ms listen
        // wait 1600 ms in all.
        wait_.start(plan_.gap);
        co_await wait_;
    }
    if (!failed_) {
        wait_.start(plan_.listen);
        co_await wait_;
    }
    std::optional<QString> error;
    if (failed_) {
        error = socket_.errorString();
    }
    socket_.close();
    co_return error;
}
