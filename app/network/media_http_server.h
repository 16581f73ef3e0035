#pragma once

// The listener of one run of the local media server: it takes over the bound, non-blocking
// socket of its setup and hands each accepted connection, as a raw non-blocking descriptor with
// Nagle's delay off, to a MediaConnection. While every slot is taken it accepts nothing, so new
// clients wait in the kernel's backlog instead of being turned away; connections that have not
// shown the token within the grace are cut to make room, so clients without the token cannot keep
// receivers out. Destroying it closes the listener and cuts every connection.
//
// Owns its listener and its connections. Lives on the server's HTTP thread, which creates and
// destroys it.

#include "app/network/media_server_setup.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

class MediaHttpServer : public QObject {
    Q_OBJECT
public:
    // The setup must outlive the server; false from listening() when the socket was refused.
    explicit MediaHttpServer(const MediaServerSetup& setup);
    ~MediaHttpServer() override;

    bool listening() const { return listener_ >= 0; }

private:
    bool full() const;
    // Accepts what the kernel has queued, until it has no more or every slot is taken.
    void acceptWaiting();
    void onConnectionFinished();
    // With every slot taken: cuts the connections without the token past the grace, and wakes
    // again when the next one passes it.
    void makeRoom();

    const MediaServerSetup& setup_;
    int listener_;
    QSocketNotifier incoming_;
    QTimer roomCheck_;
};
