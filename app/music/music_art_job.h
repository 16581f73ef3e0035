#pragma once

// One cover request of the music art image provider, shared by its response (on the image
// reader's thread) and MusicArtCache (on the UI thread). The mutex guards the answer and the
// response pointer; the response clears the pointer when it dies, so the UI thread never touches
// a response that is gone.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

class MusicArtResponse;

struct MusicArtJob {
    // The song's id and the art size in pixels.
    QString songId;
    int size = 0;
    // The rounding of the decoded picture's corners, in thousandths of its side (0: square).
    int corner = 0;

    // Set by the reader when the cover is no longer wanted (its row left the screen).
    std::atomic<bool> cancelled{false};

    std::mutex mutex;
    MusicArtResponse* response = nullptr; // guarded by mutex
    bool answered = false;                // guarded by mutex
    std::optional<QByteArray> art;        // guarded by mutex

    // The cache key: the id, "@" and the size.
    QString key() const { return songId + u'@' + QString::number(size); }
};
