#pragma once

// Where each long song was left, under "long_song_positions_v1" (JSON text of an object from song
// id to integer milliseconds, oldest first, at most 200 members as this store writes it).
// Static; UI thread.
//
// Owns the decoded map, read once at first use and worked on in memory from then on, so no change
// is lost between a read and a write. A stored value that cannot be read in full is kept aside
// (key + ".damaged") by the first write that replaces it. Writes throw PreferenceWriteError when
// the preferences store refuses them; the map in memory keeps the change, and the next write
// stores it.

#include <QSet>
#include <QString>

#include <chrono>

class MusicResumeStore {
public:
    MusicResumeStore() = delete;

    // The most positions kept; noting one more drops the one noted longest ago.
    static constexpr int kCapacity = 200;
    // Positions closer than this to either end of the song are not kept.
    static constexpr std::chrono::seconds kEdge{30};

    // The song's position, zero when none is kept.
    static std::chrono::milliseconds positionOf(const QString& id);
    // Keeps the position (whole milliseconds) as the newest member when it lies at least 30 s
    // from both ends of the song; otherwise forgets the song's position (writing only when there
    // was one).
    static void note(const QString& id, std::chrono::microseconds position,
                     std::chrono::microseconds duration);
    // Forgets the songs' positions and writes.
    static void removeAll(const QSet<QString>& ids);

    // Forgets the map in memory, so the next use reads the store again (tests).
    static void resetForTesting();
};
