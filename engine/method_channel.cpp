#include "engine/method_channel.h"

#include "engine/engine_logging.h"
#include "engine/main_thread_queue.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

namespace {

// The meeting point of an awaiting invoke and the messenger's answer.
struct PendingReply {
    std::optional<BinaryResponse> response;
    std::coroutine_handle<> waiter;

    void complete(BinaryResponse answer) {
        if (response) {
            return;
        }
        response = std::move(answer);
        if (std::coroutine_handle<> resumed = std::exchange(waiter, {})) {
            resumed.resume();
        }
    }
};

struct ReplyAwaiter {
    std::shared_ptr<PendingReply> pending;

    bool await_ready() const noexcept { return pending->response.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiter = handle; }
    BinaryResponse await_resume() { return std::move(*pending->response); }
};

// Owned by the reply handler given to the messenger. A messenger that destroys the handler
// without calling it (whatever its reason) would otherwise leave the invoke suspended forever;
// the guard then answers NoReply, from the event loop since it may be destroyed anywhere.
struct ReplyGuard {
    std::shared_ptr<PendingReply> pending;

    explicit ReplyGuard(std::shared_ptr<PendingReply> waiting) : pending(std::move(waiting)) {}
    ReplyGuard(const ReplyGuard&) = delete;
    ReplyGuard& operator=(const ReplyGuard&) = delete;

    ~ReplyGuard() {
        if (pending->response) {
            return;
        }
        detail::queueOnMainThread([pending = std::move(pending)] {
            pending->complete(BinaryResponse{BinaryResponse::Status::NoReply, {}});
        });
    }
};

EncodableValue interpret(const QString& channel, const QString& method, BinaryResponse response) {
    switch (response.status) {
    case BinaryResponse::Status::MissingHandler:
        throw MissingHandlerError(channel, method);
    case BinaryResponse::Status::NoReply:
        throw NoReplyError(channel, method);
    case BinaryResponse::Status::Replied:
        break;
    }
    MethodReply reply = StandardCodec::decodeReply(response.data);
    switch (reply.kind) {
    case MethodReply::Kind::Success:
        return std::move(reply.value);
    case MethodReply::Kind::Error:
        throw ChannelError(std::move(reply.errorCode), std::move(reply.errorMessage),
                           std::move(reply.errorDetails));
    case MethodReply::Kind::NotImplemented:
        break;
    }
    throw NotImplementedError(channel, method);
}

// Takes everything by value, so the frame never refers to the channel object; the messenger is
// used only before the first suspension.
QCoro::Task<EncodableValue> callAndAwait(BinaryMessenger* messenger, QString channel,
                                         QString method, EncodableValue arguments) {
    auto pending = std::make_shared<PendingReply>();
    QByteArray message = StandardCodec::encodeMethodCall({method, std::move(arguments)});
    auto guard = std::make_shared<ReplyGuard>(pending);
    messenger->send(channel, std::move(message),
                    [guard = std::move(guard)](BinaryResponse response) {
                        guard->pending->complete(std::move(response));
                    });
    // A named awaiter: g++ 12 destroys some temporaries of a co_await expression twice.
    ReplyAwaiter awaiter{std::move(pending)};
    BinaryResponse response = co_await awaiter;
    co_return interpret(channel, method, std::move(response));
}

} // namespace

MethodChannel::MethodChannel(BinaryMessenger& messenger, QString name)
    : messenger_(&messenger), name_(std::move(name)) {}

QCoro::Task<EncodableValue> MethodChannel::invoke(QString method, EncodableValue arguments) const {
    return callAndAwait(messenger_, name_, std::move(method), std::move(arguments));
}

void MethodChannel::invokeOneWay(QString method, EncodableValue arguments) const {
    messenger_->send(name_,
                     StandardCodec::encodeMethodCall({std::move(method), std::move(arguments)}));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    if (!handler) {
        messenger_->setMessageHandler(name_, {});
        return;
    }
    messenger_->setMessageHandler(name_, [channel = name_, handler = std::move(handler)](
                                             QByteArray message, BinaryReply reply) {
        MethodCall call;
        try {
            call = StandardCodec::decodeMethodCall(message);
        } catch (const DecodeError& error) {
            // Dropping the reply answers the caller with NoReply.
            qCWarning(lcEngine) << "dropped a malformed method call on channel" << channel << ":"
                                << error.what();
            return;
        }
        handler(std::move(call), MethodResult(std::move(reply)));
    });
}

} // namespace engine
