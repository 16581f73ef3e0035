#pragma once

// The pending reply to one method call, given to a channel's method-call handler.

#include "engine/binary_reply.h"
#include "engine/encodable_value.h"

#include <QString>

#include <optional>

namespace engine {

// Answers one method call exactly once: success, error or not implemented. Move-only.
//
// Destroying a MethodResult that was never answered sends nothing: the caller's invoke fails
// with NoReplyError. A second answer is ignored and logged. The answer is encoded at once and
// delivered to the caller from the event loop.
//
// Thread: a handler may move the result to a worker and answer or drop it there when its
// messenger allows that (LocalMessengerPair does, see BinaryReply).
class MethodResult {
public:
    explicit MethodResult(BinaryReply reply);
    MethodResult(MethodResult&& other) noexcept;
    // An unanswered result being replaced is dropped (its caller gets NoReplyError).
    MethodResult& operator=(MethodResult&& other) noexcept;
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;
    ~MethodResult() = default;

    // The success envelope with the value (null by default).
    void success(const EncodableValue& value = {});
    // The error envelope; the caller's invoke throws ChannelError with these parts.
    void error(const QString& code, const std::optional<QString>& message = {},
               const EncodableValue& details = {});
    // The empty reply; the caller's invoke throws NotImplementedError.
    void notImplemented();

    // True until answered; false for a moved-from result.
    bool isPending() const { return !answered_; }

private:
    // Marks the result answered; false (and a warning) when it already was.
    bool claim();

    BinaryReply reply_;
    bool answered_ = false;
};

} // namespace engine
