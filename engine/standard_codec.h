#pragma once

// The standard method codec: values, method calls and reply envelopes to bytes and back.
//
// The byte layout is in engine/wire_format.h. Decoding treats its input as hostile: an unknown
// tag, truncated data, a size beyond the bytes that remain, trailing bytes or lists and maps
// nested deeper than wire::kMaxNestingDepth throw DecodeError. Decoding never allocates more
// than a small multiple of the input's size and takes time linear in it. Strings decode
// leniently: invalid UTF-8 becomes U+FFFD (and a QString holding a lone surrogate encodes it as
// U+FFFD). The alignment bytes before a double are written as zeros and skipped unread.
//
// Stateless; every function may be called on any thread.

#include "engine/channel_exception.h"
#include "engine/encodable_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace engine {

// A decoded method call: the method's name and its one arguments value (null when none).
struct MethodCall {
    QString method;
    EncodableValue arguments;
};

// A decoded reply envelope.
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };

    static MethodReply success(EncodableValue value);
    static MethodReply error(QString code, std::optional<QString> message, EncodableValue details);
    static MethodReply notImplemented();

    Kind kind = Kind::NotImplemented;
    // The result of a success.
    EncodableValue value;
    // The parts of an error.
    QString errorCode;
    std::optional<QString> errorMessage;
    EncodableValue errorDetails;
};

class StandardCodec {
public:
    StandardCodec() = delete;

    // One value as a whole message. Integers go out as int32 when they fit, else as int64.
    // Throws std::length_error for a string, byte list, list or map of more than 2^32 - 1 items.
    static QByteArray encode(const EncodableValue& value);
    // Exactly one value filling the whole message; throws DecodeError otherwise.
    static EncodableValue decode(QByteArrayView message);

    // The method name as a string, then the arguments value.
    static QByteArray encodeMethodCall(const MethodCall& call);
    // Throws DecodeError unless the message is a string followed by at most one value (none
    // gives null arguments) and nothing else.
    static MethodCall decodeMethodCall(QByteArrayView message);

    static QByteArray encodeSuccess(const EncodableValue& value);
    static QByteArray encodeError(const QString& code, const std::optional<QString>& message = {},
                                  const EncodableValue& details = {});
    // The not-implemented reply: zero bytes (distinct from a success with null).
    static QByteArray encodeNotImplemented() { return {}; }

    // Throws DecodeError for an unknown envelope byte, an error whose code is not a string or
    // whose message is neither a string nor null, and for any malformed value or trailing bytes.
    static MethodReply decodeReply(QByteArrayView reply);
};

} // namespace engine
