#include "app/network/media_http_server.h"

#include "app/network/media_server_logging.h"
#include "app/network/media_connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

MediaHttpServer::MediaHttpServer(const MediaServerSetup& setup) : setup_(setup) {
    if (!setSocketDescriptor(setup_.listener)) {
        qCWarning(lcMediaServer) << "the media server cannot take its listener:" << errorString();
        ::close(setup_.listener);
    }
}

MediaHttpServer::~MediaHttpServer() {
    // Before the setup they count in goes: every connection, cut.
    const auto connections = findChildren<MediaConnection*>(Qt::FindDirectChildrenOnly);
    for (MediaConnection* connection : connections) {
        delete connection;
    }
}

void MediaHttpServer::incomingConnection(qintptr socket) {
    const int descriptor = int(socket);
    if (setup_.connections->load() >= setup_.limits.connections) {
        ::close(descriptor);
        return;
    }
    // Qt hands the descriptor over blocking; the connection works it without waiting.
    const int flags = ::fcntl(descriptor, F_GETFL);
    const int noDelay = 1;
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0 ||
        ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) < 0) {
        ::close(descriptor);
        return;
    }
    new MediaConnection(descriptor, setup_, this);
}
