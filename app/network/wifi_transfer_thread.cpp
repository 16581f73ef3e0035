#include "app/network/wifi_transfer_thread.h"

#include "app/network/network_log.h"
#include "app/network/wifi_transfer_connection.h"

#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

// How much nicer than the UI thread the receiving thread runs.
constexpr int kNicer = 5;

// Receiving is background work: on a machine with every CPU busy, the UI thread's wake-ups go
// before the bytes of an upload (which then only come a little later). Linux keeps a nice value
// per thread.
void lowerPriority() {
    const id_t thread = id_t(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && ::setpriority(PRIO_PROCESS, thread, std::min(19, nice + kNicer)) != 0) {
        qCDebug(lcNetwork) << "the Wi-Fi upload thread keeps its priority";
    }
}

} // namespace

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
    lowerPriority();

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
