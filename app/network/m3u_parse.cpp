// Reading channel lists: the pure half of M3u, kept apart from the network half so the fuzz
// target builds it alone.

#include "app/models/play_item.h"
#include "app/network/m3u.h"
#include "app/network/text_trim.h"
#include "app/platform/media_input_check.h"

namespace {

// What the lines before a stream address said about it.
struct Pending {
    std::optional<QString> name;
    std::optional<QString> group;
    std::optional<QUrl> logo;
    M3uChannel::Headers headers;
};

bool isAbsoluteAddress(const QUrl& url) {
    return !url.scheme().isEmpty() && !url.host().isEmpty();
}

void readExtinf(QStringView line, Pending& pending) {
    const qsizetype comma = M3u::nameComma(line);
    std::optional<QString> name;
    if (comma >= 0) {
        name = trimText(line.sliced(comma + 1).toString());
    }
    pending.group = M3u::attribute(line, u"group-title");
    pending.logo.reset();
    if (const std::optional<QString> logo = M3u::attribute(line, u"tvg-logo")) {
        // Logos are fetched by the image loader, which must read nothing but the web.
        const QUrl url(*logo);
        if (MediaInputCheck::isWebAddress(url)) {
            pending.logo = url;
        }
    }
    if (!name || name->isEmpty()) {
        name = M3u::attribute(line, u"tvg-name");
    }
    pending.name = std::move(name);
}

void readVlcOption(QStringView option, Pending& pending) {
    const qsizetype equals = option.indexOf(u'=');
    if (equals < 0) {
        return;
    }
    const QString key = trimText(option.first(equals).toString()).toLower();
    const QString value = trimText(option.sliced(equals + 1).toString());
    if (key == u"http-user-agent") {
        pending.headers.insert(QStringLiteral("User-Agent"), value);
    } else if (key == u"http-referrer" || key == u"http-referer") {
        pending.headers.insert(QStringLiteral("Referer"), value);
    }
}

void readAddress(QStringView line, const QUrl& base, Pending& pending,
                 QList<M3uChannel>& channels) {
    QUrl url(line.toString());
    if (url.isValid() && url.scheme().isEmpty()) {
        url = base.resolved(url);
    }
    // Only schemes the player may open: a list must not reach capture devices or local files.
    if (url.isValid() && !url.host().isEmpty() &&
        MediaInputCheck::allowedSchemes().contains(url.scheme().toLower())) {
        M3uChannel channel;
        if (pending.name && !pending.name->isEmpty()) {
            channel.name = *pending.name;
        } else {
            channel.name = PlayItem::nameFromUrl(url).value_or(url.host());
        }
        channel.url = std::move(url);
        if (pending.group && !pending.group->isEmpty()) {
            channel.group = pending.group;
        }
        channel.logo = pending.logo;
        channel.headers = pending.headers;
        channels.append(std::move(channel));
    }
    pending = Pending{};
}

} // namespace

bool M3u::isHls(QStringView text) {
    return text.contains(u"#EXT-X-");
}

std::optional<QString> M3u::attribute(QStringView line, QStringView name) {
    if (name.isEmpty()) {
        return std::nullopt;
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype at = line.indexOf(name, from);
        if (at < 0) {
            return std::nullopt;
        }
        const qsizetype open = at + name.size();
        if (line.sliced(open).startsWith(u"=\"")) {
            const qsizetype start = open + 2;
            const qsizetype close = line.indexOf(u'"', start);
            // Without a closing quote no later match can have one either.
            if (close < 0) {
                return std::nullopt;
            }
            QString value = trimText(line.sliced(start, close - start).toString());
            if (value.isEmpty()) {
                return std::nullopt;
            }
            return value;
        }
        from = at + 1;
    }
}

qsizetype M3u::nameComma(QStringView line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            return i;
        }
    }
    return -1;
}

QList<M3uChannel> M3u::parse(const QString& text, const QUrl& base) {
    QList<M3uChannel> channels;
    if (isHls(text)) {
        return channels;
    }
    Pending pending;
    bool first = true;
    const QStringView all(text);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r') {
            ++end;
        }
        // CR LF gives an empty line between the two, which is skipped like any other.
        const QString line = trimText(all.sliced(start, end - start).toString());
        start = end + 1;
        if (line.isEmpty()) {
            continue;
        }
        if (first) {
            first = false;
            // An error page or a JSON answer is no list, even where a line of it would parse
            // as a relative address.
            if (!line.startsWith(u'#') && !isAbsoluteAddress(QUrl(line))) {
                return channels;
            }
        }
        if (line.startsWith(u"#EXTINF")) {
            readExtinf(line, pending);
        } else if (line.startsWith(u"#EXTGRP:")) {
            pending.group = trimText(line.sliced(8));
        } else if (line.startsWith(u"#EXTVLCOPT:")) {
            readVlcOption(line.sliced(11), pending);
        } else if (!line.startsWith(u'#')) {
            readAddress(line, base, pending, channels);
        }
    }
    return channels;
}
