#pragma once

// One file or folder of a WebDAV listing. A plain value, built by WebDav::parse.

#include <QString>
#include <QUrl>

#include <optional>

struct WebDavEntry {
    // The displayname, else the last non-empty path segment (decoded once), else the host.
    QString name;
    // Absolute, on the listed folder's scheme, host and port; a folder's path ends in "/".
    QUrl uri;
    bool isDir = false;
    // getcontentlength, when the server gives a number.
    std::optional<qint64> size;

    bool operator==(const WebDavEntry&) const = default;
};
