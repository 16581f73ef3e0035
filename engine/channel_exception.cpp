/*
 * Builds the text of each channel failure in its constructor and passes it up to
 * std::runtime_error, so what() is ready when the exception is caught. Only the peer's own error
 * also keeps its parts.
 */
#include "engine/channel_exception.h"

#include <utility>

namespace engine {

ChannelException::ChannelException(const QString& what) : std::runtime_error(what.toStdString()) {}

DecodeError::DecodeError(const QString& what)
    : ChannelException(QStringLiteral("malformed message: %1").arg(what)) {}

namespace {
// Code "io" with message "full" gives "channel error io: full"; without a message the colon goes
// too.
QString describeError(const QString& code, const std::optional<QString>& message) {
    if (message) {
        return QStringLiteral("channel error %1: %2").arg(code, *message);
    }
    return QStringLiteral("channel error %1").arg(code);
}
} // namespace

// The base is initialised first, so describeError reads code and message before they are moved
// into the members.
ChannelError::ChannelError(QString code, std::optional<QString> message, EncodableValue details)
    : ChannelException(describeError(code, message)), code_(std::move(code)),
      message_(std::move(message)), details_(std::move(details)) {}

// Both names go into one arg call, so a "%2" inside a method name is not replaced.
NotImplementedError::NotImplementedError(const QString& channel, const QString& method)
    : ChannelException(QStringLiteral("method \"%1\" is not implemented on channel \"%2\"")
                           .arg(method, channel)) {}

MissingHandlerError::MissingHandlerError(const QString& channel, const QString& method)
    : ChannelException(
          QStringLiteral("no handler for channel \"%1\" (method \"%2\")").arg(channel, method)) {}

NoReplyError::NoReplyError(const QString& channel, const QString& method)
    : ChannelException(
          QStringLiteral("no reply to method \"%1\" on channel \"%2\"").arg(method, channel)) {}

} // namespace engine
