#pragma once

// One picture request of the thumbnail image provider, shared by its response (on the image
// reader's thread) and ThumbnailRequests (on the UI thread). The mutex guards the answer and the
// response pointer; the response clears the pointer when it dies, so the UI thread never touches
// a response that is gone.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

class ThumbnailResponse;

struct ThumbnailJob {
    QString key;
    QSize requestedSize;

    // Set by the reader when the image is no longer wanted (the tile left the screen).
    std::atomic<bool> cancelled{false};

    std::mutex mutex;
    ThumbnailResponse* response = nullptr; // guarded by mutex
    bool answered = false;                 // guarded by mutex
    std::optional<QByteArray> picture;     // guarded by mutex
};
