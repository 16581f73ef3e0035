#pragma once

// A named channel of method calls over a binary messenger, with the standard method codec.

#include "engine/binary_messenger.h"
#include "engine/channel_exception.h"
#include "engine/encodable_value.h"
#include "engine/method_result.h"
#include "engine/standard_codec.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>

namespace engine {

// Calls methods on the other side of a messenger and handles the calls arriving from it.
//
// A light handle: it holds the messenger by reference (the messenger must outlive it) and the
// channel's name; copies are equivalent. The method-call handler lives in the messenger, not in
// this object: it stays installed when the channel object is destroyed, until it is removed
// with setMethodCallHandler({}) (remove it before what it captures goes away).
//
// Thread: UI thread only, like the messenger; the handler is called there and awaited calls
// resume there.
class MethodChannel {
public:
    using MethodCallHandler = std::function<void(MethodCall call, MethodResult result)>;

    MethodChannel(BinaryMessenger& messenger, QString name);

    const QString& name() const { return name_; }

    // Calls the method and completes with its success value. The call is sent at once, before
    // the first suspension; the task completes from the event loop, never inside invoke().
    // It fails with:
    //  - ChannelError: the other side answered with an error envelope;
    //  - NotImplementedError: its handler does not know the method;
    //  - MissingHandlerError: nobody handles this channel (the phone channels on this build);
    //  - NoReplyError: the handler dropped the call unanswered, or the messenger was destroyed;
    //  - DecodeError: the reply is malformed.
    // There is no timeout: a handler that keeps the call and never answers or drops it keeps the
    // task waiting. The task touches neither the channel object nor the messenger after sending,
    // so destroying either while it waits is safe; it still completes (NoReplyError when the
    // messenger is gone).
    QCoro::Task<EncodableValue> invoke(QString method, EncodableValue arguments = {}) const;

    // Sends the call without waiting for or receiving any answer (also no failure).
    void invokeOneWay(QString method, EncodableValue arguments = {}) const;

    // Installs the handler for calls arriving on this channel, replacing any earlier one; an
    // empty handler removes it. The handler gets the decoded call and its pending result, which
    // it answers at once or later, or drops (the caller then gets NoReplyError). A message that
    // is not a well-formed method call never reaches the handler: it is logged and dropped
    // unanswered (the caller gets NoReplyError). Exceptions thrown by the handler propagate to
    // the event loop; its result is dropped.
    void setMethodCallHandler(MethodCallHandler handler);

private:
    BinaryMessenger* messenger_;
    QString name_;
};

} // namespace engine
