/*
 * Accepts clients from the listening socket and turns each into a MediaConnection child while
 * slots are free. Readiness of the listener drives acceptWaiting(); once the last slot goes, it
 * switches the notifier off and calls makeRoom(), which cuts overdue connections and sets a timer
 * for the next one due. A connection's finished() switches accepting on again. The slot count
 * lives in the setup and is shared with the connections.
 */
#include "app/network/media_http_server.h"

#include "app/network/media_connection.h"
#include "app/network/media_server_logging.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>

using std::chrono::milliseconds;

MediaHttpServer::MediaHttpServer(const MediaServerSetup& setup)
    : setup_(setup), listener_(setup.listener), incoming_(QSocketNotifier::Read, this) {
    if (listener_ < 0) {
        qCWarning(lcMediaServer) << "the media server has no listener";
        return;
    }
    incoming_.setSocket(listener_);
    incoming_.setEnabled(true);
    connect(&incoming_, &QSocketNotifier::activated, this, &MediaHttpServer::acceptWaiting);
    roomCheck_.setSingleShot(true);
    connect(&roomCheck_, &QTimer::timeout, this, &MediaHttpServer::makeRoom);
}

MediaHttpServer::~MediaHttpServer() {
    // Before the setup they count in goes: every connection, cut.
    const auto connections = findChildren<MediaConnection*>(Qt::FindDirectChildrenOnly);
    for (MediaConnection* connection : connections) {
        delete connection;
    }
    // Off before the close, so that the notifier never watches a descriptor number that is closed
    // or reused.
    incoming_.setEnabled(false);
    if (listener_ >= 0) {
        ::close(listener_);
    }
}

bool MediaHttpServer::full() const {
    return setup_.connections->load() >= setup_.limits.connections;
}

void MediaHttpServer::acceptWaiting() {
    while (!full()) {
        const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            // EAGAIN: nobody waits. Anything else (out of descriptors) is tried at the next
            // readiness.
            break;
        }
        const int noDelay = 1;
        if (::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) < 0) {
            ::close(descriptor);
            continue;
        }
        auto* connection = new MediaConnection(descriptor, setup_, this);
        connect(connection, &MediaConnection::finished, this,
                &MediaHttpServer::onConnectionFinished);
    }
    if (full()) {
        // The kernel's backlog holds newcomers until a slot frees.
        incoming_.setEnabled(false);
        // Comes after switching the notifier off, because a cut here reports finished(), which
        // switches it on again; the other order would leave free slots with nobody accepted.
        makeRoom();
    }
}

void MediaHttpServer::onConnectionFinished() {
    if (!full()) {
        roomCheck_.stop();
        incoming_.setEnabled(true);
    }
}

void MediaHttpServer::makeRoom() {
    const milliseconds grace = setup_.limits.untrustedGrace;
    std::optional<milliseconds> nextDue;
    const auto connections = findChildren<MediaConnection*>(Qt::FindDirectChildrenOnly);
    for (MediaConnection* connection : connections) {
        // A closed connection stays a child until its deferred deletion, so the list can still
        // hold it.
        if (connection->closed() || connection->trusted()) {
            continue;
        }
        const milliseconds age = connection->age();
        if (age >= grace) {
            connection->close(true);
        } else {
            // With a grace of 500 ms and ages of 200 and 450, the waits are 300 and 50, so the
            // timer is set to 50.
            nextDue = std::min(nextDue.value_or(grace), grace - age);
        }
    }
    if (full() && nextDue) {
        roomCheck_.start(*nextDue);
    }
}
