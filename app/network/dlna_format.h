#pragma once

// The pure half of DLNA browsing and renderer control: DIDL-Lite pages, durations, the media
// description of a cast and the paging of a Browse answer. Qt Core only (a fuzz target links it);
// Upnp inherits these, so callers name them Upnp::parseDidl and so on. Static, stateless; any
// thread.

#include "app/network/dlna_entry.h"
#include "app/network/dlna_page.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class XmlElement;

class DlnaFormat {
public:
    // Entries per Browse.
    static constexpr int pageSize = 100;

    // The containers and playable items of a DIDL-Lite document (empty when it is not XML or
    // has a DTD).
    // Playable and subtitle URLs need a scheme a player may open from outside lists, art an http
    // or https URL; a resource with another URL is skipped.
    static QList<DlnaEntry> parseDidl(const QString& text);

    // H:MM:SS with an optional fraction, rounded to milliseconds; zero when it cannot be read,
    // and for negative, non-finite or overflowing parts.
    static std::chrono::milliseconds parseDuration(const std::optional<QString>& text);
    // The same reading, none where parseDuration gives zero for text it cannot read.
    static std::optional<std::chrono::milliseconds> readDuration(const std::optional<QString>& text);

    // H:MM:SS with unpadded hours, fractions dropped; a negative duration is 0:00:00.
    static QString formatDuration(std::chrono::milliseconds duration);

    // The one-item media description sent with a cast URL; no declaration, no whitespace.
    static QString didlFor(const QUrl& url, const QString& mimeType, const QString& title);

    // The page a Browse answer starting at start gives.
    static DlnaPage pageOf(const XmlElement& answer, qint64 start);

    // A count of a Browse answer (NumberReturned, TotalMatches): decimal digits (an optional
    // "+") within 0..4294967295 after trimming; anything else is not a count.
    static std::optional<qint64> readCount(const std::optional<QString>& text);
    // A resource size in bytes: the same digits, within 0..2^63-1, since files pass 4 GiB.
    static std::optional<qint64> readSize(const std::optional<QString>& text);
};
