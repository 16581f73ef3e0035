#include "engine/local_messenger_pair.h"

#include "engine/engine_logging.h"
#include "engine/main_thread_queue.h"

#include <QHash>

#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace engine {

// One end. Shared ownership only so that queued deliveries can find out, through weak
// pointers, whether their end still exists; the pair is the one real owner.
class LocalMessengerPair::Endpoint final : public BinaryMessenger,
                                           public std::enable_shared_from_this<Endpoint> {
public:
    explicit Endpoint(const char* side) : side_(side) {}

    void connectTo(const std::shared_ptr<Endpoint>& peer) { peer_ = peer; }

    void send(const QString& channel, QByteArray message, BinaryReplyHandler onReply) override {
        std::uint64_t id = 0;
        if (onReply) {
            if (closed_) {
                answerLater(std::move(onReply));
                return;
            }
            id = ++lastId_;
            pending_.emplace(id, std::move(onReply));
        }
        detail::queueOnMainThread([peer = peer_, sender = weak_from_this(), channel,
                                   message = std::move(message), id]() mutable {
            if (const std::shared_ptr<Endpoint> receiver = peer.lock()) {
                receiver->deliver(channel, std::move(message), sender, id);
            }
        });
    }

    void setMessageHandler(const QString& channel, BinaryMessageHandler handler) override {
        if (closed_) {
            return;
        }
        if (handler) {
            handlers_.insert(channel, std::move(handler));
        } else {
            handlers_.remove(channel);
        }
    }

    // Ends this side: handlers go, waiting senders get NoReply from the event loop.
    void close() {
        closed_ = true;
        handlers_.clear();
        std::unordered_map<std::uint64_t, BinaryReplyHandler> pending = std::move(pending_);
        pending_.clear();
        for (auto& [id, handler] : pending) {
            answerLater(std::move(handler));
        }
    }

private:
    static void answerLater(BinaryReplyHandler handler) {
        detail::queueOnMainThread([handler = std::move(handler)] {
            handler(BinaryResponse{BinaryResponse::Status::NoReply, {}});
        });
    }

    // Queues the response for the sender's handler; safe from any thread.
    static void replyLater(const std::weak_ptr<Endpoint>& sender, std::uint64_t id,
                           BinaryResponse response) {
        detail::queueOnMainThread([sender, id, response = std::move(response)]() mutable {
            if (const std::shared_ptr<Endpoint> origin = sender.lock()) {
                origin->resolve(id, std::move(response));
            }
        });
    }

    // On the event loop: hands a message from the peer to this side's handler.
    void deliver(const QString& channel, QByteArray message, const std::weak_ptr<Endpoint>& sender,
                 std::uint64_t id) {
        if (closed_) {
            return;
        }
        const auto found = handlers_.constFind(channel);
        if (found == handlers_.constEnd()) {
            qCDebug(lcEngine) << "no" << side_ << "handler for channel" << channel;
            if (id != 0) {
                // Queued like any reply, so it cannot overtake replies answered before it.
                replyLater(sender, id, BinaryResponse{BinaryResponse::Status::MissingHandler, {}});
            }
            return;
        }
        // A copy: the handler may replace or remove itself while it runs.
        const BinaryMessageHandler handler = found.value();
        BinaryReply reply;
        if (id != 0) {
            reply = BinaryReply([sender, id](BinaryResponse response) {
                replyLater(sender, id, std::move(response));
            });
        }
        handler(std::move(message), std::move(reply));
    }

    // On the event loop: gives a reply to the handler waiting for it, if it still waits.
    void resolve(std::uint64_t id, BinaryResponse response) {
        const auto found = pending_.find(id);
        if (found == pending_.end()) {
            return;
        }
        const BinaryReplyHandler handler = std::move(found->second);
        pending_.erase(found);
        handler(std::move(response));
    }

    const char* side_;
    std::weak_ptr<Endpoint> peer_;
    QHash<QString, BinaryMessageHandler> handlers_;
    std::unordered_map<std::uint64_t, BinaryReplyHandler> pending_;
    std::uint64_t lastId_ = 0;
    bool closed_ = false;
};

LocalMessengerPair::LocalMessengerPair()
    : host_(std::make_shared<Endpoint>("host")), app_(std::make_shared<Endpoint>("app")) {
    if (!QCoreApplication::instance()) {
        throw std::logic_error("LocalMessengerPair needs an application object for its event loop");
    }
    host_->connectTo(app_);
    app_->connectTo(host_);
}

LocalMessengerPair::~LocalMessengerPair() {
    host_->close();
    app_->close();
}

BinaryMessenger& LocalMessengerPair::host() {
    return *host_;
}

BinaryMessenger& LocalMessengerPair::app() {
    return *app_;
}

} // namespace engine
