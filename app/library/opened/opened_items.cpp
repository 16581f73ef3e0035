/*
 * Feeds items opened from outside to each stream's itemOpened signal, starting at the first
 * connection to it. On the desktop a stream connects to the forwarded file lists and converts each
 * one itself. On the other road all streams share one channel handler, which decodes an event once
 * and passes the item to every registered stream. The first stream to find a messenger opens that
 * subscription, and the removal of the last one cancels it.
 */
#include "app/library/opened/opened_items.h"

#include "app/library/opened/intent_channel_names.h"
#include "app/library/opened/intent_service.h"
#include "app/library/opened/opened_files.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/scan/media_logging.h"

#include "app/async/detach.h"

#include "engine/method_channel.h"

#include <QList>
#include <QMetaMethod>
#include <QPointer>

#include <algorithm>

namespace names = IntentChannelNames;

namespace {

// The phone road's one subscription to the event channel, shared by every stream: a channel has
// one handler, so the events are fanned out here.
struct PhoneEvents {
    QList<QPointer<OpenedItems>> listeners;
    // Set while the shared subscription is held and null otherwise; it is also how a new stream
    // knows whether to open one.
    engine::BinaryMessenger* messenger = nullptr;
};

PhoneEvents& _phone() {
    static PhoneEvents events;
    return events;
}

void _deliverEvent(QByteArray message) {
    std::optional<PlayItem> item;
    try {
        const engine::MethodReply reply = engine::StandardCodec::decodeReply(message);
        if (reply.kind == engine::MethodReply::Kind::Success) {
            item = IntentService::itemFrom(reply.value);
        }
    } catch (const engine::DecodeError& error) {
        qCWarning(lcMedia) << "Dropped a malformed intent event:" << error.what();
    }
    // Malformed messages, replies other than success and maps without a playable item all end
    // here.
    if (!item) {
        return;
    }
    // Iterates over a copy because a slot may create or destroy streams, which edits the shared
    // list. A stream destroyed midway turns its QPointer null and is skipped.
    const auto listeners = _phone().listeners;
    for (const QPointer<OpenedItems>& listener : listeners) {
        if (listener) {
            Q_EMIT listener->itemOpened(*item);
        }
    }
}

QCoro::Task<void> _listen(engine::BinaryMessenger* messenger) {
    try {
        // The temporary channel lives until the whole expression ends, so it outlasts the
        // suspension.
        co_await engine::MethodChannel(*messenger, names::kEventChannel).invoke(names::kListen);
    } catch (const std::exception& error) {
        // The desktop has no answer: the stream stays silent.
        qCDebug(lcMedia) << "No intent events:" << error.what();
        // The subscription may have been cancelled while the call was pending; the handler is
        // removed only if this messenger is still the current one.
        if (_phone().messenger == messenger) {
            messenger->setMessageHandler(names::kEventChannel, {});
        }
    }
}

void _addPhoneListener(OpenedItems* listener) {
    PhoneEvents& events = _phone();
    // Registered before the early return, so a stream added without a messenger still receives
    // events once a later stream opens the subscription.
    events.listeners.append(listener);
    if (events.messenger || !DesktopMedia::messenger()) {
        return;
    }
    events.messenger = DesktopMedia::messenger();
    // The handler goes in before the listen call is sent, so an event that follows at once finds
    // it in place.
    events.messenger->setMessageHandler(
        names::kEventChannel,
        [](QByteArray message, engine::BinaryReply) { _deliverEvent(std::move(message)); });
    async::detach(_listen(events.messenger), QStringLiteral("listening to intent events"));
}

void _removePhoneListener(OpenedItems* listener) {
    PhoneEvents& events = _phone();
    // Runs from the stream's destructor, while its QPointer still points to it, hence the
    // comparison; entries already null are cleared along the way.
    events.listeners.removeIf(
        [listener](const QPointer<OpenedItems>& p) { return !p || p.data() == listener; });
    if (events.listeners.isEmpty() && events.messenger) {
        engine::MethodChannel(*events.messenger, names::kEventChannel).invokeOneWay(names::kCancel);
        events.messenger->setMessageHandler(names::kEventChannel, {});
        // Lets the next stream subscribe afresh.
        events.messenger = nullptr;
    }
}

} // namespace

OpenedItems::OpenedItems(QObject* parent) : QObject(parent) {}

OpenedItems::~OpenedItems() {
    // Only the phone road needs undoing by hand; Qt drops the desktop connection together with its
    // receiver.
    if (phone_) {
        _removePhoneListener(this);
    }
}

void OpenedItems::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&OpenedItems::itemOpened)) {
        subscribe();
    }
}

void OpenedItems::subscribe() {
    if (subscribed_) {
        return;
    }
    // Never reset: a second connection to itemOpened must not subscribe again, or each item would
    // be emitted twice.
    subscribed_ = true;
    if (DesktopMedia::active()) {
        // Connecting here makes OpenedFiles schedule the lists it kept. They arrive from the event
        // loop, after the current connect() has finished.
        connect(&DesktopMedia::opened(), &OpenedFiles::filesOpened, this,
                [this](const QStringList& paths) {
                    // One list gives at most one item, that of its first playable path.
                    if (const auto item = IntentService::fromPaths(paths)) {
                        Q_EMIT itemOpened(*item);
                    }
                });
        return;
    }
    phone_ = true;
    _addPhoneListener(this);
}
