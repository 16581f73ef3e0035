#pragma once

// One client connection of the local media server, on a raw non-blocking socket: it reads
// request heads, answers each (the head with send(), the file's bytes with sendfile(), one call
// per writable event so that many connections share the thread fairly) and keeps the connection
// for the next request unless the client or the answer says otherwise. Requests are answered in
// order; bytes pipelined behind a head wait until its answer is out.
//
// The file is opened anew for each request (non-blocking, so that a FIFO put in its place cannot
// hang the thread) and must be a regular file; no part of a request names what is opened.
// sendfile() still blocks the thread while the disk reads, which is why the server has a thread
// of its own.
//
// Until a request with the token arrives the connection is untrusted: anyone on the LAN may hold
// it, so its first head has a short limit and the server may cut it to make room.
//
// Owns its socket and the file it is sending. Lives on the server's HTTP thread; it deletes
// itself (later) once closed; destroying it closes abortively, which cuts the client at once.

#include "app/network/media_answer.h"
#include "app/network/media_server_setup.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>

class MediaConnection : public QObject {
    Q_OBJECT
public:
    // Takes over the connected socket, already non-blocking.
    MediaConnection(int socket, const MediaServerSetup& setup, QObject* parent);
    ~MediaConnection() override;

    bool closed() const { return socket_ < 0; }
    // Whether a request with the token has arrived on it.
    bool trusted() const { return trusted_; }
    // Since it was accepted.
    std::chrono::milliseconds age() const { return std::chrono::milliseconds(opened_.elapsed()); }
    // Closes the socket; abortive drops what the kernel still holds for the client (a reset).
    void close(bool abortive = false);

Q_SIGNALS:
    // close() gave up the slot (destruction does not tell).
    void finished();

private:
    enum class State { waiting, sending };

    void onReadable();
    void onWritable();
    void serveBuffered();
    void respond(MediaAnswer answer, int file, const MediaRequest* request);
    // Closes the socket and the file; false when already closed.
    bool shut(bool abortive);
    void finishAnswer();
    void waitForRequest();

    int socket_;
    const MediaServerSetup& setup_;
    QSocketNotifier readable_;
    QSocketNotifier writable_;
    QTimer deadline_;
    QElapsedTimer opened_;
    State state_ = State::waiting;
    bool trusted_ = false;
    bool headTimed_ = false; // the head deadline runs for the request being read
    QByteArray in_;
    QByteArray out_;
    qsizetype outSent_ = 0;
    int file_ = -1;
    qint64 offset_ = 0;
    qint64 remaining_ = 0;
    bool closeAfter_ = false;
};
