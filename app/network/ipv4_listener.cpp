/*
 * Gets a listening TCP socket in one pass of socket, bind, listen and getsockname; the caller owns
 * the descriptor returned and has to close it, and on failure port is left as it was.
 */
#include "app/network/ipv4_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int bindIpv4Listener(const QHostAddress& address, quint16& port, QString& failure) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = 0;
    bound.sin_addr.s_addr = htonl(address.toIPv4Address());
    socklen_t size = sizeof bound;
    // getsockname comes last because it overwrites bound with the port the kernel chose.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
        ::listen(socket, SOMAXCONN) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        // Read before close(), which may change errno.
        failure = QString::fromLocal8Bit(std::strerror(errno));
        ::close(socket);
        return -1;
    }
    port = ntohs(bound.sin_port);
    return socket;
}
