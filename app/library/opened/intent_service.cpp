/*
 * Builds one play item from outside input, which arrives either as file paths or as a decoded
 * channel map. The launch call picks the road: on the desktop it takes the launch files and tests
 * their extensions, otherwise it asks the method channel and interprets the reply. Input that
 * yields nothing playable ends as an empty optional, not an error. Items opened later come through
 * a separate stream object, which uses the same two conversions.
 */
#include "app/library/opened/intent_service.h"

#include "app/library/opened/intent_channel_names.h"
#include "app/library/opened/opened_items.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/scan/media_logging.h"

#include "engine/method_channel.h"

#include <QRegularExpression>
#include <QUrl>

namespace names = IntentChannelNames;

namespace {

// The playable-address rules of the stream history (StreamHistoryStore::parsePlayable and
// findPlayable); kept here until that store is on the main branch.
std::optional<QUrl> _parsePlayable(const QString& text) {
    // Tolerant parsing accepts nearly any text, so the host and scheme tests do the real
    // filtering. A bare word parses as a relative path with no host and is refused here.
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    static const QStringList schemes{QStringLiteral("http"),  QStringLiteral("https"),
                                     QStringLiteral("rtsp"),  QStringLiteral("rtmp"),
                                     QStringLiteral("rtmps"), QStringLiteral("mms")};
    if (!schemes.contains(url.scheme().toLower())) {
        return std::nullopt;
    }
    return url;
}

// Finds an address inside free text, such as a shared message. The match runs from the scheme to
// the next whitespace, and only the first match is tried: if it fails _parsePlayable(), the result
// is none.
std::optional<QUrl> _findPlayable(const QString& text) {
    static const QRegularExpression address(QStringLiteral("(https?|rtsp|rtmps?|mms)://\\S+"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = address.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return _parsePlayable(match.captured(0));
}

} // namespace

std::optional<PlayItem> IntentService::fromPaths(const QStringList& paths) {
    for (const QString& path : paths) {
        const QString extension = DesktopMedia::extensionOf(path);
        bool audio = false;
        if (DesktopMedia::audioExtensions().contains(extension)) {
            audio = true;
        } else if (!DesktopMedia::videoExtensions().contains(extension)) {
            // Neither audio nor video: skipped, so one unsuitable file does not hide a playable
            // one after it.
            continue;
        }
        const QUrl url = QUrl::fromLocalFile(path);
        PlayItem::NetworkOptions options;
        options.isAudio = audio;
        return PlayItem::network(url, PlayItem::nameFromUrl(url), std::move(options));
    }
    return std::nullopt;
}

std::optional<PlayItem> IntentService::itemFrom(const engine::EncodableValue& value) {
    const engine::EncodableMap* map = value.asMap();
    if (!map) {
        return std::nullopt;
    }
    // The returned pointer refers to text inside the map, so it is valid only as long as the value
    // passed in.
    const auto textAt = [map](const QString& key) -> const QString* {
        const engine::EncodableValue* item = map->find(key);
        return item ? item->asString() : nullptr;
    };
    std::optional<QString> title;
    // An empty title counts as none given.
    if (const QString* given = textAt(names::kTitle); given && !given->isEmpty()) {
        title = *given;
    }
    // A text entry decides alone: when it holds no playable address the result is none, and "uri"
    // is not looked at.
    if (const QString* text = textAt(names::kText)) {
        if (const auto url = _findPlayable(*text)) {
            return PlayItem::network(*url, title);
        }
        return std::nullopt;
    }
    if (const QString* uri = textAt(names::kUri)) {
        const QUrl url(*uri, QUrl::TolerantMode);
        // Any scheme will do here, unlike in shared text, so addresses outside the network list
        // also pass; only one without a scheme is refused.
        if (url.isValid() && !url.scheme().isEmpty()) {
            const QString* mime = textAt(names::kMime);
            // "audio/mpeg" marks the item as audio; a missing type or "video/mp4" leaves it as
            // video.
            const bool audio = mime && mime->startsWith(QStringLiteral("audio/"));
            PlayItem::NetworkOptions options;
            options.isAudio = audio;
            return PlayItem::network(url, title, std::move(options));
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<PlayItem>> IntentService::takeLaunchMedia() {
    if (DesktopMedia::active()) {
        co_return fromPaths(DesktopMedia::takeLaunchFiles());
    }
    engine::BinaryMessenger* messenger = DesktopMedia::messenger();
    if (!messenger) {
        co_return std::nullopt;
    }
    try {
        const engine::MethodChannel channel(*messenger, names::kChannel);
        // The await sits inside the try block, so a call that fails after suspension still ends in
        // the handler below and gives none.
        co_return itemFrom(co_await channel.invoke(names::kTakeLaunchMedia));
    } catch (const std::exception& error) {
        qCDebug(lcMedia) << "No launch media from the intent channel:" << error.what();
    }
    co_return std::nullopt;
}

// The caller owns the stream, which starts listening only when something connects to itemOpened.
std::unique_ptr<OpenedItems> IntentService::opened() {
    return std::make_unique<OpenedItems>();
}
