/*
 * Opens a loopback listener that never accepts, then connects up to eight sockets of its own until
 * one fails to complete in time. Only then is the port published; on a failed setup, or when all
 * eight connect, it stays 0. The fillers hold their places in the queue, so they stay open until
 * the destructor.
 */
#include "stalled_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace network_test {

namespace {
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Connects without blocking; true when the handshake completed within the time.
bool connects(int socket, int port, int milliseconds) {
    const sockaddr_in address = loopback(port);
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    // A pending connect turns writable when it ends, well or badly, so SO_ERROR has to tell which.
    pollfd watch{socket, POLLOUT, 0};
    if (poll(&watch, 1, milliseconds) != 1) {
        return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
    return error == 0;
}
} // namespace

StalledListener::StalledListener() {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 lets the system choose; getsockname then writes the chosen port back into
    // address.
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_listener, 0) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return;
    }
    const int port = ntohs(address.sin_port);
    // Fill the queue (nobody accepts) until a connection no longer completes.
    for (int& filler : m_fillers) {
        filler = ::socket(AF_INET, SOCK_STREAM, 0);
        // 200 ms is ample for a loopback handshake, so a longer wait is taken as a full queue.
        if (!connects(filler, port, 200)) {
            m_port = port;
            return;
        }
    }
}

StalledListener::~StalledListener() {
    for (int filler : m_fillers) {
        if (filler >= 0) {
            ::close(filler);
        }
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

} // namespace network_test
