#pragma once

// What one run of the local media server's HTTP thread serves, fixed when it starts: the bound
// listening socket, the token, the file and its MIME type, the limits, the shared count of open
// connections and the hook told of each answer. Never changed once the thread runs, so the
// thread reads it without a lock.

#include "app/network/media_server_limits.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// One answered request, as the server's observer sees it (tests and diagnostics): the method,
// the Range header as sent, and the status.
struct MediaRequestRecord {
    QByteArray method;
    std::optional<QByteArray> range;
    int status = 0;
};

struct MediaServerSetup {
    int listener = -1; // a bound, listening IPv4 socket; the thread takes it over
    QByteArray token;
    QByteArray path; // the served file, in the file system's encoding
    QByteArray mimeType;
    MediaServerLimits limits;
    std::shared_ptr<std::atomic<int>> connections = std::make_shared<std::atomic<int>>(0);
    // Called on the HTTP thread after each answer's head is written; empty: nobody listens.
    std::function<void(const MediaRequestRecord&)> answered;
};
