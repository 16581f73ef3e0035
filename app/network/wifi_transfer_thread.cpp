#include "app/network/wifi_transfer_thread.h"

#include "app/network/network_log.h"
#include "app/network/wifi_transfer_connection.h"

#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <pthread.h>
#include <unistd.h>
#include <utility>

WifiTransferThread::WifiTransferThread(WifiTransferSetup setup,
                                       std::function<void(const QString&)> received,
                                       std::function<void()> limitReached)
    : setup_(std::move(setup)) {
    setObjectName(QStringLiteral("wifi transfer"));
    // Queued to this object, which lives on the UI thread; dropped once it is gone.
    if (received) {
        setup_.received = [this, received](const QString& file) {
            QMetaObject::invokeMethod(
                this, [received, file] { received(file); }, Qt::QueuedConnection);
        };
    }
    if (limitReached) {
        setup_.limitReached = [this, limitReached] {
            QMetaObject::invokeMethod(
                this, [limitReached] { limitReached(); }, Qt::QueuedConnection);
        };
    }
}

WifiTransferThread::~WifiTransferThread() {
    quit();
    wait();
}

void WifiTransferThread::run() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    {
        QTcpServer listener;
        QObject connections; // destroyed before the listener
        if (listener.setSocketDescriptor(setup_.listener)) {
            QObject::connect(&listener, &QTcpServer::newConnection, &connections,
                             [this, &listener, &connections] {
                                 while (QTcpSocket* socket = listener.nextPendingConnection()) {
                                     if (connections_.load() >= setup_.limits.connections) {
                                         socket->abort();
                                         delete socket;
                                         continue;
                                     }
                                     ++connections_;
                                     auto* connection =
                                         new WifiTransferConnection(socket, setup_, &connections);
                                     QObject::connect(connection, &WifiTransferConnection::finished,
                                                      &connections, [this] { --connections_; });
                                 }
                             });
            exec();
        } else {
            qCWarning(lcNetwork) << "the Wi-Fi upload server cannot take its listener over";
            ::close(setup_.listener);
        }
        // The connections go first (their uploads' files are removed), then the listener.
    }
    ended_ = true;
    // Set before the call is queued, so the UI thread either sees ended() or gets the call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (auto callback = std::exchange(onEnded_, {})) {
                callback();
            }
        },
        Qt::QueuedConnection);
}
