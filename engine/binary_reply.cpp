/*
 * Answers through a responder that is taken out of its member before it is called, so sending and
 * dropping together use it at most once.
 */
#include "engine/binary_reply.h"

#include "engine/engine_logging.h"

#include <utility>

namespace engine {

BinaryReply::BinaryReply(Responder responder) : responder_(std::move(responder)) {}

// Emptying the source keeps its destructor from answering NoReply for a message that now belongs
// to this object.
BinaryReply::BinaryReply(BinaryReply&& other) noexcept
    : responder_(std::exchange(other.responder_, nullptr)),
      sent_(std::exchange(other.sent_, false)) {}

BinaryReply& BinaryReply::operator=(BinaryReply&& other) noexcept {
    if (this != &other) {
        drop();
        responder_ = std::exchange(other.responder_, nullptr);
        sent_ = std::exchange(other.sent_, false);
    }
    return *this;
}

BinaryReply::~BinaryReply() {
    drop();
}

void BinaryReply::send(QByteArray reply) {
    if (sent_) {
        qCWarning(lcEngine) << "a reply was sent twice; the second one is ignored";
        return;
    }
    // Set for one-way messages too, so a second send on those is also logged.
    sent_ = true;
    if (Responder responder = std::exchange(responder_, nullptr)) {
        responder(BinaryResponse{BinaryResponse::Status::Replied, std::move(reply)});
    }
}

// Does nothing after send() or a move, as responder_ is then empty.
void BinaryReply::drop() noexcept {
    if (Responder responder = std::exchange(responder_, nullptr)) {
        responder(BinaryResponse{BinaryResponse::Status::NoReply, {}});
    }
}

} // namespace engine
