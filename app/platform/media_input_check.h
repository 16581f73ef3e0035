#pragma once

// Checks of what outside lists hand to a player: the address of an item or subtitle and the
// request headers. Pure functions, any thread.

#include "app/platform/media_player_state.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class MediaInputCheck {
public:
    // The schemes a player opens from outside lists; any other scheme is refused, because libmpv
    // would otherwise open capture devices (av://), file descriptors (fd://), EDL and more.
    static const QStringList& allowedSchemes();

    // The text to give libmpv for a location: an absolute local path, a file: URL (as its local
    // path) or a URL with an allowed scheme and a host. None when it is refused.
    static std::optional<QString> playerLocation(const QString& location);

    // True for an http or https address with a host: what may be fetched from an outside list
    // (a list, a logo, a download). The network client would otherwise also read file:, data:
    // and qrc: addresses.
    static bool isWebAddress(const QUrl& url);

    // The "Name: value" lines of the headers, or none when any name is empty or any name or
    // value holds CR, LF or NUL (which would inject further headers), or a name holds ':'.
    static std::optional<QStringList> headerLines(const MediaHeaders& headers);
};
