/*
 * Links the player with the platform's picture-in-picture over two method channels: one carries
 * questions and commands out, the other brings mode changes in. Questions go through askBool() and
 * commands without an answer through tell(); both look up the messenger on each call and do
 * nothing without one. Mode events come out as modeChanged on the shared instance, which
 * modeChanges() creates and attaches.
 */
#include "app/player/pip_service.h"

#include "app/library/scan/desktop_media.h"
#include "app/platform/phone_channel_names.h"
#include "app/player/player_log.h"
#include "engine/method_channel.h"

namespace pc = phone_channels;

namespace {

// Gives a reference so that useMessenger() can assign through it; null means the messenger of
// DesktopMedia is used.
engine::BinaryMessenger*& messengerSlot() {
    static engine::BinaryMessenger* messenger = nullptr;
    return messenger;
}

engine::BinaryMessenger* channelMessenger() {
    return messengerSlot() != nullptr ? messengerSlot() : DesktopMedia::messenger();
}

engine::EncodableMap shape(int width, int height) {
    engine::EncodableMap map;
    map.insert(engine::EncodableValue(pc::pipWidthArgument),
               engine::EncodableValue::integer(width));
    map.insert(engine::EncodableValue(pc::pipHeightArgument),
               engine::EncodableValue::integer(height));
    return map;
}

// A bool answer of the method, false on any failure.
QCoro::Task<bool> askBool(QString method, engine::EncodableValue arguments) {
    engine::BinaryMessenger* messenger = channelMessenger();
    if (messenger == nullptr) {
        co_return false;
    }
    try {
        const engine::MethodChannel channel(*messenger, pc::pip);
        const engine::EncodableValue answer =
            co_await channel.invoke(std::move(method), std::move(arguments));
        // An answer of another kind than bool counts as false.
        co_return answer.asBool().value_or(false);
    } catch (const std::exception&) {
        // No picture-in-picture here.
        co_return false;
    }
}

void tell(const QString& method, engine::EncodableValue arguments = {}) {
    if (engine::BinaryMessenger* messenger = channelMessenger()) {
        engine::MethodChannel(*messenger, pc::pip).invokeOneWay(method, std::move(arguments));
    }
}

} // namespace

QCoro::Task<bool> PipService::isSupported() {
    return askBool(pc::pipIsSupportedMethod, {});
}

QCoro::Task<bool> PipService::enter(int width, int height) {
    return askBool(pc::pipEnterMethod, shape(width, height));
}

void PipService::leave() {
    tell(pc::pipLeaveMethod);
}

void PipService::setAutoEnterOnLeave(bool on) {
    tell(pc::pipAutoEnterMethod, engine::EncodableValue(on));
}

void PipService::setAspectRatio(int width, int height) {
    tell(pc::pipAspectMethod, shape(width, height));
}

PipService& PipService::modeChanges() {
    // Never deleted, so the "this" held by the event handler stays valid. listen() runs on each
    // call because there may have been no messenger at an earlier one.
    static PipService* service = new PipService;
    service->listen();
    return *service;
}

void PipService::useMessenger(engine::BinaryMessenger* messenger) {
    PipService& service = modeChanges();
    // The old handler goes before the slot changes, or the former messenger would still deliver
    // events here. Clearing m_listening matters too: given the same messenger again, listen()
    // would otherwise return early and leave it without a handler.
    if (service.m_listening != nullptr) {
        engine::MethodChannel(*service.m_listening, pc::pipEvents).setMethodCallHandler({});
        service.m_listening = nullptr;
    }
    messengerSlot() = messenger;
    service.listen();
}

void PipService::listen() {
    engine::BinaryMessenger* messenger = channelMessenger();
    // Makes repeated calls harmless: a messenger already listened to is not attached twice.
    if (messenger == nullptr || messenger == m_listening) {
        return;
    }
    m_listening = messenger;
    engine::MethodChannel(*messenger, pc::pipEvents)
        .setMethodCallHandler([this](engine::MethodCall call, engine::MethodResult result) {
            const std::optional<bool> pip = call.arguments.asBool();
            if (call.method != pc::pipModeEvent || !pip) {
                qCWarning(lcPlayerScreen) << "a picture-in-picture event that is not a mode";
                result.notImplemented();
                return;
            }
            // The platform gets its answer first, so slots run by the signal do not hold it up.
            result.success();
            Q_EMIT modeChanged(*pip);
        });
}
