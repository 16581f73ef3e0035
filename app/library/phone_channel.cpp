/*
 * Makes single method-channel calls whose failures come back as an empty optional, and converts
 * between Qt text lists and the channel's encoded lists.
 */
#include "app/library/phone_channel.h"

#include "app/library/library_logging.h"
#include "app/library/scan/desktop_media.h"

#include "engine/method_channel.h"

#include <exception>

QCoro::Task<std::optional<engine::EncodableValue>>
PhoneChannel::call(QString channel, QString method, engine::EncodableValue arguments) {
    // Looked up on each call and not stored, so a call made before there is a messenger does not
    // spoil later ones.
    engine::BinaryMessenger* messenger = DesktopMedia::messenger();
    if (messenger == nullptr) {
        qCDebug(lcLibrary) << "no messenger for" << channel << method;
        co_return std::nullopt;
    }
    try {
        // The channel object is a local of the coroutine, so it lives until the reply has arrived.
        const engine::MethodChannel methodChannel(*messenger, channel);
        engine::EncodableValue answer = co_await methodChannel.invoke(method, std::move(arguments));
        if (answer.isNull()) {
            co_return std::nullopt;
        }
        co_return answer;
    } catch (const engine::MissingHandlerError&) {
        // The expected case on this build: nobody answers the phone channels.
        qCDebug(lcLibrary) << channel << method << "has no handler";
    } catch (const std::exception& error) {
        qCDebug(lcLibrary) << channel << method << "failed:" << error.what();
    }
    co_return std::nullopt;
}

engine::EncodableList PhoneChannel::textList(const QStringList& texts) {
    engine::EncodableList list;
    list.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts) {
        list.emplace_back(text);
    }
    return list;
}

// One element that is not a text rejects the whole list, so a caller never takes a partial list
// for a complete one. An empty list is a valid result, distinct from none.
std::optional<QStringList> PhoneChannel::texts(const engine::EncodableValue& value) {
    const engine::EncodableList* list = value.asList();
    if (list == nullptr) {
        return std::nullopt;
    }
    QStringList result;
    result.reserve(static_cast<qsizetype>(list->size()));
    for (const engine::EncodableValue& element : *list) {
        const QString* text = element.asString();
        if (text == nullptr) {
            return std::nullopt;
        }
        result.append(*text);
    }
    return result;
}
