#pragma once

// One channel of an IPTV list: its name, stream address, group, logo and the request headers to
// play it with. A plain value, built by M3u::parse.

#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

struct M3uChannel {
    using Headers = QMap<QString, QString>;

    QString name;
    // Absolute, with a scheme the player accepts and a host.
    QUrl url;
    // Never empty when present.
    std::optional<QString> group;
    // An http(s) address with a host.
    std::optional<QUrl> logo;
    // "User-Agent" and "Referer", when the list gives them.
    Headers headers;

    bool operator==(const M3uChannel&) const = default;
};
