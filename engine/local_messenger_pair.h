#pragma once

// Two connected in-process messenger endpoints: the host's and the application's.

#include "engine/binary_messenger.h"

#include <memory>

namespace engine {

// Owns both ends of an in-process connection. What one end sends is handled by the other end's
// handler for that channel; a channel without a handler there answers MissingHandler.
//
// Every delivery, of a message and of its reply, is queued on the event loop of the application
// object's thread, also in-process: nothing is delivered inside send(), BinaryReply::send() or a
// handler's return. Messages and replies arrive in the order they were queued.
//
// Thread: create, use and destroy the pair on the UI thread (the thread of the application
// object, which must exist). BinaryReply objects it hands out may be answered or dropped on any
// thread; their delivery still happens on the UI thread.
//
// Destruction with calls in flight is safe: messages not yet delivered are dropped, replies
// still held by receivers become inert, and every sender still waiting gets NoReply from the
// event loop, after the pair is gone (its reply handler must not touch the pair). When the
// application object is gone too, those handlers are destroyed without being called.
class LocalMessengerPair {
public:
    LocalMessengerPair();
    ~LocalMessengerPair();
    LocalMessengerPair(const LocalMessengerPair&) = delete;
    LocalMessengerPair& operator=(const LocalMessengerPair&) = delete;

    // The host program's end; valid as long as the pair.
    BinaryMessenger& host();
    // The application's end; valid as long as the pair.
    BinaryMessenger& app();

private:
    class Endpoint;

    std::shared_ptr<Endpoint> host_;
    std::shared_ptr<Endpoint> app_;
};

} // namespace engine
