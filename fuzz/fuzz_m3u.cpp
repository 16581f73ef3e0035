// Channel lists: any text parses without crashing, and every channel it gives has an address the
// player may open, an http(s) logo or none, and a group that is not empty.

#include "app/network/m3u.h"
#include "app/platform/media_input_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QUrl base(QStringLiteral("http://lists.example/iptv/list.m3u"));
    const QList<M3uChannel> channels = M3u::parse(text, base);
    if (M3u::isHls(text) && !channels.isEmpty()) {
        std::abort();
    }
    for (const M3uChannel& channel : channels) {
        if (!MediaInputCheck::allowedSchemes().contains(channel.url.scheme().toLower()) ||
            channel.url.host().isEmpty()) {
            std::abort();
        }
        if (channel.logo && !MediaInputCheck::isWebAddress(*channel.logo)) {
            std::abort();
        }
        if (channel.group && channel.group->isEmpty()) {
            std::abort();
        }
    }
    // The line helpers on the text as one line.
    const qsizetype comma = M3u::nameComma(text);
    if (comma >= text.size() || (comma >= 0 && text[comma] != u',')) {
        std::abort();
    }
    M3u::attribute(text, u"tvg-name");
    return 0;
}
