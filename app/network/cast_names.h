#pragma once

// The Chromecast protocol names Vexalune speaks: the mDNS service type and group, the Cast v2
// sender and receiver ids, namespaces, message types and payload keys, and the messages of
// ChromecastException. Code and tests use these constants only.

#include <QString>

#include <string_view>

namespace CastNames {

// mDNS (DNS-SD): the multicast group and port, and the service type Cast receivers announce.
inline const QString mdnsGroup = QStringLiteral("224.0.0.251");
inline constexpr quint16 mdnsPort = 5353;
inline const QString serviceType = QStringLiteral("_googlecast._tcp.local");
// The TXT entry holding the receiver's friendly name.
inline const QString friendlyNameEntry = QStringLiteral("fn=");
// The Cast port when an answer names none.
inline constexpr quint16 defaultPort = 8009;

// Cast v2 ids and namespaces (JSON keys and values are UTF-8, as nlohmann stores them).
inline constexpr std::string_view senderId = "sender-0";
inline constexpr std::string_view receiverId = "receiver-0";
inline constexpr std::string_view connectionNs = "urn:x-cast:com.google.cast.tp.connection";
inline constexpr std::string_view heartbeatNs = "urn:x-cast:com.google.cast.tp.heartbeat";
inline constexpr std::string_view receiverNs = "urn:x-cast:com.google.cast.receiver";
inline constexpr std::string_view mediaNs = "urn:x-cast:com.google.cast.media";
// The default media receiver application.
inline constexpr std::string_view defaultMediaReceiver = "CC1AD845";

// Message types.
namespace type {
inline constexpr std::string_view connect = "CONNECT";
inline constexpr std::string_view ping = "PING";
inline constexpr std::string_view pong = "PONG";
inline constexpr std::string_view launch = "LAUNCH";
inline constexpr std::string_view receiverStatus = "RECEIVER_STATUS";
inline constexpr std::string_view stop = "STOP";
inline constexpr std::string_view load = "LOAD";
inline constexpr std::string_view mediaStatus = "MEDIA_STATUS";
inline constexpr std::string_view loadFailed = "LOAD_FAILED";
inline constexpr std::string_view loadCancelled = "LOAD_CANCELLED";
inline constexpr std::string_view invalidRequest = "INVALID_REQUEST";
inline constexpr std::string_view play = "PLAY";
inline constexpr std::string_view pause = "PAUSE";
} // namespace type

// Payload keys.
namespace key {
inline constexpr std::string_view type = "type";
inline constexpr std::string_view requestId = "requestId";
inline constexpr std::string_view appId = "appId";
inline constexpr std::string_view status = "status";
inline constexpr std::string_view applications = "applications";
inline constexpr std::string_view transportId = "transportId";
inline constexpr std::string_view sessionId = "sessionId";
inline constexpr std::string_view mediaSessionId = "mediaSessionId";
inline constexpr std::string_view autoplay = "autoplay";
inline constexpr std::string_view currentTime = "currentTime";
inline constexpr std::string_view media = "media";
inline constexpr std::string_view contentId = "contentId";
inline constexpr std::string_view contentType = "contentType";
inline constexpr std::string_view streamType = "streamType";
inline constexpr std::string_view metadata = "metadata";
inline constexpr std::string_view metadataType = "metadataType";
inline constexpr std::string_view title = "title";
} // namespace key

namespace value {
inline constexpr std::string_view buffered = "BUFFERED";
// metadataType of generic media.
inline constexpr int genericMedia = 0;
} // namespace value

// Messages of ChromecastException.
namespace message {
inline const QString receiverDidNotStart = QStringLiteral("receiver did not start");
inline const QString nothingIsPlaying = QStringLiteral("nothing is playing");
inline const QString connectionClosed = QStringLiteral("connection closed");
inline const QString sessionStopped = QStringLiteral("session stopped");
inline const QString alreadyStarted = QStringLiteral("session already started");
inline const QString messageTooLarge = QStringLiteral("message too large");
// A wait or the connection ran out of time; %1 is the limit in milliseconds.
inline const QString timedOut = QStringLiteral("timed out after %1 ms");
} // namespace message

} // namespace CastNames
