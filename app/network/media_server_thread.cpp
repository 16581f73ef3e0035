#include "app/network/media_server_thread.h"

#include "app/network/media_http_server.h"

#include <QMetaObject>

#include <csignal>
#include <pthread.h>
#include <utility>

MediaServerThread::MediaServerThread(MediaServerSetup setup,
                                     std::function<void(const MediaRequestRecord&)> observer)
    : setup_(std::move(setup)) {
    setObjectName(QStringLiteral("media server"));
    if (observer) {
        setup_.answered = [this, observer](const MediaRequestRecord& record) {
            // Queued to this object, which lives on the UI thread.
            QMetaObject::invokeMethod(
                this, [observer, record] { observer(record); }, Qt::QueuedConnection);
        };
    }
}

MediaServerThread::~MediaServerThread() {
    quit();
    wait();
}

void MediaServerThread::run() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    {
        MediaHttpServer server(setup_);
        if (server.listening()) {
            exec();
        }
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
