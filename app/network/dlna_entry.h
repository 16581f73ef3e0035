#pragma once

// One container or playable item of a ContentDirectory page. Items always carry a playable URL
// whose scheme a player may open; art is http(s) only. Plain value; any thread.

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

struct DlnaEntry {
    QString id;
    QString title; // the title, else the id
    bool isContainer = false;
    std::optional<QUrl> url;               // the first playable resource (items only)
    std::optional<QString> mimeType;       // its MIME type, lower case (items only)
    std::chrono::milliseconds duration{0}; // zero when unknown, and for containers
    std::optional<qint64> size;            // bytes, when the server gives them
    std::optional<QUrl> art;
    std::optional<QUrl> subtitle; // items only

    // True when the MIME type starts with "audio/".
    bool isAudio() const;

    bool operator==(const DlnaEntry&) const = default;
};
