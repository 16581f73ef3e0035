#pragma once

// The HTTP thread of one run of the local media server: it makes a MediaHttpServer over the
// setup's listener and turns its event loop until quit() or destruction, then destroys the
// server, which closes the listener and cuts every connection. SIGPIPE is blocked on this
// thread alone (a client that drops its connection mid-body would otherwise end the program;
// blocking it here leaves the rest of the program, and the programs it starts, as they were).
//
// The object lives on the UI thread, which starts it, quits it and joins it; the destructor
// quits and joins. The observer of answers is called on the UI thread.

#include "app/network/media_server_setup.h"

#include <QThread>

#include <atomic>
#include <functional>

class MediaServerThread : public QThread {
    Q_OBJECT
public:
    MediaServerThread(MediaServerSetup setup,
                      std::function<void(const MediaRequestRecord&)> observer);
    ~MediaServerThread() override;

    const MediaServerSetup& setup() const { return setup_; }

    // Whether run() has returned (the server and its connections are gone); any thread.
    bool ended() const { return ended_.load(); }
    // Called once on the UI thread after run() has returned; replaces an earlier callback.
    // Check ended() after setting it: a thread that ended before calls nothing.
    void whenEnded(std::function<void()> callback) { onEnded_ = std::move(callback); }

protected:
    void run() override;

private:
    MediaServerSetup setup_;
    std::atomic<bool> ended_{false};
    std::function<void()> onEnded_; // UI thread only
};
