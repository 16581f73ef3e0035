/*
 * Asks the platform side for one encoded picture per call over a method channel and turns a failed
 * call into an empty answer, so callers need no error handling for it. Both coroutines first pick
 * the messenger, the override if one is set, and stop early when there is none. They build a
 * channel for that one call and keep it in the coroutine until the reply is in.
 */
#include "app/player/frame_service.h"

#include "app/library/scan/desktop_media.h"
#include "app/platform/phone_channel_names.h"
#include "engine/method_channel.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFrames, "vexalune.frames")

namespace {
// Gives a reference to the one stored pointer, so useMessenger writes what channelMessenger reads.
// The messenger is not owned here.
engine::BinaryMessenger*& messengerSlot() {
    static engine::BinaryMessenger* messenger = nullptr;
    return messenger;
}

// The messenger given here, else the application's (start-up hands it to DesktopMedia).
engine::BinaryMessenger* channelMessenger() {
    return messengerSlot() != nullptr ? messengerSlot() : DesktopMedia::messenger();
}
} // namespace

void FrameService::useMessenger(engine::BinaryMessenger* messenger) {
    messengerSlot() = messenger;
}

// The path comes by value, so the coroutine holds its own copy while it is suspended.
QCoro::Task<std::optional<QByteArray>> FrameService::frameAt(QString path,
                                                             std::chrono::milliseconds position) {
    engine::BinaryMessenger* messenger = channelMessenger();
    if (messenger == nullptr) {
        co_return std::nullopt;
    }
    engine::EncodableMap arguments;
    arguments.insert(engine::EncodableValue(phone_channels::framePathArgument),
                     engine::EncodableValue(path));
    // The position goes over as whole milliseconds: 1.5 seconds is sent as 1500.
    arguments.insert(engine::EncodableValue(phone_channels::framePositionArgument),
                     engine::EncodableValue::integer(position.count()));
    arguments.insert(engine::EncodableValue(phone_channels::frameWidthArgument),
                     engine::EncodableValue::integer(kFrameWidth));
    try {
        const engine::MethodChannel channel(*messenger, phone_channels::frames);
        const engine::EncodableValue answer = co_await channel.invoke(
            phone_channels::frameAtMethod, engine::EncodableValue(std::move(arguments)));
        // asBytes points into the answer, so the bytes are copied before the answer goes out of
        // scope.
        if (const QByteArray* bytes = answer.asBytes()) {
            const QByteArray frame = *bytes;
            co_return frame;
        }
        co_return std::nullopt;
    } catch (const engine::MissingHandlerError&) {
        // The desktop build: no native side, as expected; not worth a log line per bucket.
        co_return std::nullopt;
    } catch (const std::exception& error) {
        qCDebug(lcFrames) << "frameAt failed:" << error.what();
        co_return std::nullopt;
    }
}

QCoro::Task<void> FrameService::release() {
    engine::BinaryMessenger* messenger = channelMessenger();
    if (messenger == nullptr) {
        co_return;
    }
    try {
        const engine::MethodChannel channel(*messenger, phone_channels::frames);
        co_await channel.invoke(phone_channels::frameReleaseMethod);
    } catch (const std::exception&) {
        // Nothing to undo: the platform may simply not have a frame source.
    }
}
