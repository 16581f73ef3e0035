#pragma once

// The saved music session: the queue's song ids with the current one's index under
// "music_session_v1" (JSON text {"ids": [...], "index": n}) and the position in the current song
// under "music_session_position" (integer milliseconds). Static; UI thread.
//
// Each operation reads, changes and writes without waiting in between, so nothing written
// meanwhile can be lost. A value that cannot be read is kept aside (key + ".damaged") in the
// write that replaces or removes it. Writes throw PreferenceWriteError when the preferences store
// refuses them; nothing was changed then.

#include <QStringList>

#include <chrono>
#include <optional>

// A session read back.
struct MusicSession {
    QStringList ids;
    int index = 0;
    std::chrono::milliseconds position{0};

    bool operator==(const MusicSession&) const = default;
};

class MusicSessionStore {
public:
    MusicSessionStore() = delete;

    // Writes the queue and the current song's index ("ids" then "index").
    static void saveQueue(const QStringList& ids, int index);
    // Writes the position in whole milliseconds (truncated).
    static void savePosition(std::chrono::microseconds position);
    // None without a stored queue, for a value that cannot be decoded, for "ids" that is not a
    // list of texts and for an "index" that is not an integer within the ids. The position is 0
    // when absent, unreadable or negative.
    static std::optional<MusicSession> load();
    // Removes both keys.
    static void clear();
};
