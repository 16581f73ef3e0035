#pragma once

// The answer to one binary message, and the one-shot handle a receiver answers it with.

#include <QByteArray>

#include <functional>

namespace engine {

// What the sender of a message gets back.
struct BinaryResponse {
    enum class Status {
        // The receiver answered; data holds its reply (possibly empty).
        Replied,
        // No handler is registered for the channel on the other side.
        MissingHandler,
        // A handler got the message but dropped its reply unanswered, or the messenger went away.
        NoReply,
    };

    Status status = Status::NoReply;
    QByteArray data;
};

// The pending answer to one received message. Move-only; answered at most once.
//
// send() hands the reply to the messenger, which delivers it to the sender's reply handler later,
// from the event loop, never inside send(). Destroying a BinaryReply that was not sent delivers
// BinaryResponse::Status::NoReply instead, so a dropped call never leaves its caller waiting.
// A default-constructed BinaryReply belongs to a one-way message: sending on it discards the
// reply, destroying it does nothing.
//
// Thread: a receiver may keep the reply, send it or destroy it on any thread if its messenger's
// responder allows that; LocalMessengerPair's does (the delivery still happens on the UI thread).
class BinaryReply {
public:
    // Called once with the reply (or NoReply). It must queue the delivery, not make it at once.
    using Responder = std::function<void(BinaryResponse response)>;

    // A one-way message: nobody waits for a reply.
    BinaryReply() = default;
    explicit BinaryReply(Responder responder);
    BinaryReply(BinaryReply&& other) noexcept;
    // An unsent reply being replaced is dropped (its sender gets NoReply).
    BinaryReply& operator=(BinaryReply&& other) noexcept;
    BinaryReply(const BinaryReply&) = delete;
    BinaryReply& operator=(const BinaryReply&) = delete;
    ~BinaryReply();

    // Answers the message. A second call is ignored and logged.
    void send(QByteArray reply);

    // True while a sender is waiting for this reply (not one-way, not yet sent).
    bool isPending() const { return static_cast<bool>(responder_); }

private:
    void drop() noexcept;

    Responder responder_;
    bool sent_ = false;
};

} // namespace engine
