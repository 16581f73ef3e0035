#pragma once

// The rules of the music queue, without a player: the songs in play order with the current one,
// the songs in the order they were given (songs enqueued later at its end), shuffle, repeat's
// wrap, enqueueing, removal and moves. The music controller keeps one and plays what it says.
//
// Invariants once started and while not empty: 0 <= index() < size(); items() and original()
// hold the same songs; after enqueue() an id stands at most once among the enqueued songs and the
// current one (a started list is taken as it is, duplicates included).
//
// Owns: the two lists, the index and the random source of the shuffle. Plain value; one thread
// at a time.

#include "app/models/play_item.h"
#include "app/player/player_prefs.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <random>

class MusicQueue {
public:
    // The saved form of the queue: the ids of its library songs and the current one's place.
    struct Session {
        QStringList ids;
        int index = 0;
    };

    // What remove() did.
    enum class Removal {
        None,           // no song of the queue had one of the ids
        Kept,           // songs went; the current one stays current
        CurrentRemoved, // the current song went; index() is the song that followed it
        Emptied,        // every song went; the queue is empty
    };

    // Seeded from the system's random source.
    MusicQueue();
    // A fixed seed, for tests that need the same shuffle twice.
    explicit MusicQueue(quint64 seed);

    const QList<PlayItem>& items() const { return m_items; }
    const QList<PlayItem>& original() const { return m_original; }
    int index() const { return m_index; }
    int size() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // The current song; the queue must not be empty.
    const PlayItem& current() const { return m_items.at(m_index); }

    // A song after the current one.
    bool canNext() const { return m_index < size() - 1; }
    // canNext, or repeat all over at least two songs.
    bool hasNext(PlayRepeat repeat) const;
    // The entry that follows the current one: the next, or the first under repeat all with at
    // least two songs; none at the end otherwise.
    std::optional<int> nextIndex(PlayRepeat repeat) const;

    // Takes the items as the queue, starting at `index` (clamped into the list). With shuffle the
    // chosen item plays first and the others follow in random order.
    void start(const QList<PlayItem>& items, int index, bool shuffle);
    // Makes entry i current (clamped into the queue).
    void setIndex(int i);
    void clear();

    // Puts songs after the current one (next) or at the end. Repeated ids and the current song's
    // id are left out; songs already queued move instead of standing twice. False when nothing
    // was added.
    bool enqueue(const QList<PlayItem>& items, bool next);
    // Takes every song with one of the ids out of both lists.
    Removal remove(const QSet<QString>& ids);
    // Takes the one entry at `i` out (a song standing twice keeps its other entry), and one entry
    // with its id out of the given order. None when `i` is outside the queue.
    Removal removeAt(int i);
    // Moves one entry (to is clamped into the shortened queue); the current song stays current.
    // False when `from` is outside the queue.
    bool move(int from, int to);
    // On: the songs after the current one in a new random order. Off: the given order again, at
    // the current song (the first entry when it is not there).
    void setShuffle(bool on);

    // The entry a song that the player moved on to by itself is found at: the following entry
    // (or the first after the last) when it holds that id, else the first entry with the id, else
    // none.
    std::optional<int> adoptionIndex(const QString& id) const;

    // The queue's library songs in play order with the current one's place among them; none
    // while the current song is not a library song.
    std::optional<Session> session() const;

private:
    QList<PlayItem> m_items;
    QList<PlayItem> m_original;
    int m_index = 0;
    std::mt19937_64 m_random;
};
