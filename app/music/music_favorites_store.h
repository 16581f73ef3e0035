#pragma once

// The favourite songs, under "favorite_song_ids_v1" (a list of song ids in the order they were
// added). Static; UI thread. Each change reads, edits and writes without waiting in between; a
// stored value of another type is kept aside (key + ".damaged") by the write that replaces it.
// Writes throw PreferenceWriteError when the preferences store refuses them.

#include <QSet>
#include <QString>
#include <QStringList>

class MusicFavoritesStore {
public:
    MusicFavoritesStore() = delete;

    // The ids, each once, in the order they were added; empty when absent or unreadable.
    static QStringList all();
    // Adds the id, or removes it when it was there, and writes; true when it was added.
    static bool toggle(const QString& id);
    // Removes the ids and writes.
    static void removeAll(const QSet<QString>& ids);
};
