#pragma once

// The listener of one run of the local media server: it takes over the bound socket of its
// setup and hands each accepted connection, as a raw non-blocking descriptor with Nagle's delay
// off, to a MediaConnection; a connection over the limit is closed at once. Destroying it
// closes the listener and cuts every connection.
//
// Owns its connections. Lives on the server's HTTP thread, which creates and destroys it.

#include "app/network/media_server_setup.h"

#include <QTcpServer>

class MediaHttpServer : public QTcpServer {
    Q_OBJECT
public:
    // The setup must outlive the server; false from listening() when the socket was refused.
    explicit MediaHttpServer(const MediaServerSetup& setup);
    ~MediaHttpServer() override;

    bool listening() const { return isListening(); }

protected:
    void incomingConnection(qintptr socket) override;

private:
    const MediaServerSetup& setup_;
};
