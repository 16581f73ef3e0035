#pragma once

// The songs played lately, under "recent_song_ids_v1" (a list of song ids, most recent first, at
// most 100). Static; UI thread. Each change reads, edits and writes without waiting in between;
// a stored value of another type is kept aside (key + ".damaged") by the write that replaces it.
// Writes throw PreferenceWriteError when the preferences store refuses them.

#include <QSet>
#include <QString>
#include <QStringList>

class MusicRecentStore {
public:
    MusicRecentStore() = delete;

    static constexpr int kCapacity = 100;

    // Moves the id to the front (or puts it there), keeps the first 100, writes; the new list.
    static QStringList record(const QString& id);
    // The list, empty when absent or unreadable.
    static QStringList all();
    // Writes the list without those ids.
    static void removeAll(const QSet<QString>& ids);
};
