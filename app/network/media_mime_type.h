#pragma once

// The MIME type a cast receiver is told for a file path or a URL path, by the lower-cased
// extension of its last segment; "video/mp4" for any other extension or none. Pure; any thread.

#include <QString>

QString mediaMimeType(const QString& path);

// The lower-cased extension of the path's last segment without its dot; empty when it has none.
QString mediaExtension(const QString& path);
