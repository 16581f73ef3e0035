/*
 * Turns a handler's answer into reply bytes: each answering method first claims the result, and
 * just the first claim gets to encode an envelope and send it through the held reply.
 */
#include "engine/method_result.h"

#include "engine/engine_logging.h"
#include "engine/standard_codec.h"

#include <utility>

namespace engine {

MethodResult::MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}

// The source is left marked as answered, so an answer attempted through it later is logged and
// ignored instead of going to a reply that has moved away.
MethodResult::MethodResult(MethodResult&& other) noexcept
    : reply_(std::move(other.reply_)), answered_(std::exchange(other.answered_, true)) {}

MethodResult& MethodResult::operator=(MethodResult&& other) noexcept {
    if (this != &other) {
        reply_ = std::move(other.reply_);
        answered_ = std::exchange(other.answered_, true);
    }
    return *this;
}

bool MethodResult::claim() {
    if (answered_) {
        qCWarning(lcEngine) << "a method call was answered twice; the second answer is ignored";
        return false;
    }
    answered_ = true;
    return true;
}

void MethodResult::success(const EncodableValue& value) {
    if (claim()) {
        reply_.send(StandardCodec::encodeSuccess(value));
    }
}

void MethodResult::error(const QString& code, const std::optional<QString>& message,
                         const EncodableValue& details) {
    if (claim()) {
        reply_.send(StandardCodec::encodeError(code, message, details));
    }
}

void MethodResult::notImplemented() {
    if (claim()) {
        reply_.send(StandardCodec::encodeNotImplemented());
    }
}

} // namespace engine
