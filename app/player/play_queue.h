#pragma once

// The player screen's play queue: its own copy of the list it was given, the playing entry, and
// shuffle. Shuffling keeps the entries up to the playing one in place and mixes those after it;
// turning it off puts the given order back and finds the playing entry by its place in the
// given list, so a list holding the same video twice keeps playing the copy it plays.
//
// Owns: the given list, the queue's entries and the playing index. A plain value used on the
// thread of its screen (the UI thread).

#include "app/models/play_item.h"

#include <QList>

#include <vector>

class QRandomGenerator;

class PlayQueue {
public:
    // The order of a shuffle comes from `random` (not owned); null is Qt's global generator.
    explicit PlayQueue(QRandomGenerator* random = nullptr);

    // Starts over with the list in its given order, playing the entry at the start index
    // (clamped into the list). Unshuffled.
    void reset(const QList<PlayItem>& items, int startIndex);

    bool isEmpty() const { return m_entries.empty(); }
    int length() const { return static_cast<int>(m_entries.size()); }
    int currentIndex() const { return m_current; }
    // The playing item; the queue must not be empty.
    const PlayItem& current() const;
    // The items in play order.
    QList<PlayItem> items() const;
    bool isShuffled() const { return m_shuffled; }

    bool canNext() const { return m_current < length() - 1; }
    bool canPrevious() const { return m_current > 0; }
    // Whether the index names an entry other than the playing one (a move there plays another).
    bool canJumpTo(int index) const;
    // Plays the entry at the index; an index outside the queue changes nothing.
    void setCurrentIndex(int index);

    // Shuffle on: the entries after the playing one in a uniformly random order. Off: the given
    // order, at the playing entry's place in it. Either way the flag follows the switch and the
    // playing entry stays the same; an empty queue only takes the flag.
    void setShuffled(bool on);

private:
    struct Entry {
        PlayItem item;
        int origin; // index in the given list
    };

    void fillInGivenOrder();

    QRandomGenerator* m_random;
    QList<PlayItem> m_given;
    std::vector<Entry> m_entries;
    int m_current = 0;
    bool m_shuffled = false;
};
