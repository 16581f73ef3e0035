#pragma once

// The transport under method channels: named channels carrying byte messages, each with an
// optional reply.

#include "engine/binary_reply.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace engine {

// Receives the answer to one sent message. Called exactly once per message sent with a handler,
// always from the event loop of the UI thread and never inside send().
using BinaryReplyHandler = std::function<void(BinaryResponse response)>;

// Receives one message on a channel with the reply to answer it with. The handler may answer at
// once, keep the reply and answer later, or drop it (the sender then gets NoReply).
using BinaryMessageHandler = std::function<void(QByteArray message, BinaryReply reply)>;

// One end of a connection between the host and the application.
//
// Thread: every member is called on the UI thread, and handlers are called there too. A message
// sent to a channel the other side has no handler for is answered with
// BinaryResponse::Status::MissingHandler. Messages are delivered in the order they were sent.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    // Sends a message to the other side's handler for the channel. With an empty onReply the
    // message is one-way: nothing comes back, also not for a missing handler.
    virtual void send(const QString& channel, QByteArray message,
                      BinaryReplyHandler onReply = {}) = 0;

    // Installs the handler for messages arriving on the channel, replacing any earlier one; an
    // empty handler removes it. A handler may replace or remove itself while it runs.
    virtual void setMessageHandler(const QString& channel, BinaryMessageHandler handler) = 0;
};

} // namespace engine
