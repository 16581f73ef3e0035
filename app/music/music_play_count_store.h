#pragma once

// How often each song was played, under "song_play_counts_v1" (JSON text of an object from song
// id to integer count). Static; UI thread. Each change reads, edits and writes without waiting in
// between; members that are not integers are skipped, and a value that cannot be read in full is
// kept aside (key + ".damaged") by the write that replaces it. Writes throw PreferenceWriteError
// when the preferences store refuses them.

#include <QHash>
#include <QSet>
#include <QString>

class MusicPlayCountStore {
public:
    MusicPlayCountStore() = delete;

    using Counts = QHash<QString, qint64>;

    // Adds one to the song's count (0 when absent) and writes; the new map.
    static Counts record(const QString& id);
    // The counts; empty when absent or undecodable.
    static Counts all();
    // Removes the ids and writes.
    static void removeAll(const QSet<QString>& ids);
};
