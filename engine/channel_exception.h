#pragma once

// The failures of the channel library, one family so a caller can catch them all at once.
//
// MethodChannel::invoke throws exactly these (besides std::bad_alloc); StandardCodec throws
// DecodeError. Plain value types, usable on any thread.

#include "engine/encodable_value.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace engine {

// Base of every failure of a channel call or of decoding a message.
class ChannelException : public std::runtime_error {
public:
    explicit ChannelException(const QString& what);
};

// A message (value, method call or reply envelope) that is not well formed: an unknown tag,
// truncated data, a size beyond the bytes that remain, trailing bytes or nesting too deep.
class DecodeError : public ChannelException {
public:
    explicit DecodeError(const QString& what);
};

// The peer answered with an error envelope.
class ChannelError : public ChannelException {
public:
    ChannelError(QString code, std::optional<QString> message, EncodableValue details);

    const QString& code() const { return code_; }
    // The peer's message; none when it sent null.
    const std::optional<QString>& message() const { return message_; }
    const EncodableValue& details() const { return details_; }

private:
    QString code_;
    std::optional<QString> message_;
    EncodableValue details_;
};

// The peer has a handler for the channel but not for this method (the empty reply).
class NotImplementedError : public ChannelException {
public:
    NotImplementedError(const QString& channel, const QString& method);
};

// Nobody handles the channel at all (on this build: every phone channel).
class MissingHandlerError : public ChannelException {
public:
    MissingHandlerError(const QString& channel, const QString& method);
};

// The call reached a handler but its reply was dropped without an answer, or the messenger went
// away before answering.
class NoReplyError : public ChannelException {
public:
    NoReplyError(const QString& channel, const QString& method);
};

} // namespace engine
