// Feeds arbitrary bytes to the standard codec's three decoders. Malformed input must end in
// DecodeError; anything else that escapes, a crash, a hang or a huge allocation is a finding.
// Whatever decodes must re-encode to a stable canonical form.

#include "engine/standard_codec.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

namespace {

using engine::DecodeError;
using engine::StandardCodec;

// encode(decode(encode(v))) must equal encode(v): the encoder's output is canonical and the
// decoder reads back exactly what it wrote. (Bytes, not values, so NaN compares.)
void checkCanonical(const QByteArray& encoded) {
    if (StandardCodec::encode(StandardCodec::decode(encoded)) != encoded) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    try {
        checkCanonical(StandardCodec::encode(StandardCodec::decode(input)));
    } catch (const DecodeError&) {
    }

    try {
        const engine::MethodCall call = StandardCodec::decodeMethodCall(input);
        const QByteArray encoded = StandardCodec::encodeMethodCall(call);
        const engine::MethodCall again = StandardCodec::decodeMethodCall(encoded);
        if (again.method != call.method || StandardCodec::encodeMethodCall(again) != encoded) {
            __builtin_trap();
        }
    } catch (const DecodeError&) {
    }

    try {
        const engine::MethodReply reply = StandardCodec::decodeReply(input);
        if (reply.kind == engine::MethodReply::Kind::Success) {
            checkCanonical(StandardCodec::encode(reply.value));
        } else if (reply.kind == engine::MethodReply::Kind::Error) {
            const QByteArray encoded =
                StandardCodec::encodeError(reply.errorCode, reply.errorMessage, reply.errorDetails);
            const engine::MethodReply again = StandardCodec::decodeReply(encoded);
            if (again.kind != reply.kind || again.errorCode != reply.errorCode ||
                again.errorMessage != reply.errorMessage) {
                __builtin_trap();
            }
        }
    } catch (const DecodeError&) {
    }
    return 0;
}
