/*
 * Wraps a pending reply and its value in a Qt event.
 */
#include "host/posted_reply.h"

PostedReply::PostedReply(engine::MethodResult pending, engine::EncodableValue result)
    : QEvent(eventType()), reply(std::move(pending)), value(std::move(result)) {}

QEvent::Type PostedReply::eventType() {
    // Initialising a static local is thread-safe, so threads racing here share one type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
