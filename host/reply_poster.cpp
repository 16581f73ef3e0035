/*
 * Hands events to Qt's queue for one receiver. Each method holds the mutex from the null check
 * through the post, so close() cannot slip in between, and once it returns no post is still under
 * way.
 */
#include "host/reply_poster.h"

#include "host/posted_reply.h"

#include <QCoreApplication>

ReplyPoster::ReplyPoster(QObject* receiver) : receiver_(receiver) {}

std::unique_ptr<PostedReply> ReplyPoster::post(std::unique_ptr<PostedReply> reply) {
    const std::lock_guard lock(mutex_);
    if (!receiver_) {
        return reply;
    }
    // Qt owns a posted event and deletes it undelivered if the receiver dies first.
    QCoreApplication::postEvent(receiver_, reply.release());
    return nullptr;
}

void ReplyPoster::postEvent(std::unique_ptr<QEvent> event) {
    const std::lock_guard lock(mutex_);
    if (receiver_) {
        QCoreApplication::postEvent(receiver_, event.release());
    }
}

void ReplyPoster::close() {
    const std::lock_guard lock(mutex_);
    receiver_ = nullptr;
}
