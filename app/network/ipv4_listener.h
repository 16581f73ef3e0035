#pragma once

// The listening socket of our HTTP servers: TCP, bound to one IPv4 address (never all of them)
// on a port the system picks.

#include <QHostAddress>
#include <QString>

// The socket, non-blocking and closed on exec, with its port; -1 on failure, with the reason in
// failure.
int bindIpv4Listener(const QHostAddress& address, quint16& port, QString& failure);
