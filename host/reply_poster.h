#pragma once

// The workers' way back to the UI thread: posts finished jobs to one receiver until it is
// closed. Shared by the workers and their owner; safe on any thread. Closing happens before
// the receiver is destroyed, so a worker never posts to a dead object.

#include <QObject>

#include <memory>
#include <mutex>

class PostedReply;

class ReplyPoster {
public:
    explicit ReplyPoster(QObject* receiver);

    // Queues the reply for the receiver's thread. Returns it back (not posted) once closed.
    std::unique_ptr<PostedReply> post(std::unique_ptr<PostedReply> reply);

    // Queues any other event for the receiver (a worker's progress); deleted once closed.
    void postEvent(std::unique_ptr<QEvent> event);

    // From now on nothing is posted. Called on the receiver's thread.
    void close();

private:
    std::mutex mutex_;
    QObject* receiver_;
};
