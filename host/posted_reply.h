#pragma once

// A finished worker job on its way back to the UI thread, posted to the channel host's event
// queue. It owns the call's pending reply and the job's value; if it is
// destroyed undelivered (its receiver went away), the reply is dropped and the caller learns
// that no answer will come.

#include "engine/encodable_value.h"
#include "engine/method_result.h"

#include <QEvent>

class PostedReply final : public QEvent {
public:
    PostedReply(engine::MethodResult reply, engine::EncodableValue value);

    // The event type, registered once.
    static QEvent::Type eventType();

    engine::MethodResult reply;
    engine::EncodableValue value;
};
