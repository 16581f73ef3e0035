/*
 * Maintains two lists of the same songs: m_items in play order, with m_index marking the current
 * one, and m_original in the given order, which turning shuffle off restores. Starting, enqueueing
 * and removing change both lists, while move() and setShuffle() rearrange m_items alone, so manual
 * moves are lost when shuffle is turned off. Operations that shift entries recompute m_index, so
 * that it follows the current song or, when that was removed, its successor.
 */
#include "app/music/music_queue.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

bool holdsAny(const QList<PlayItem>& items, const QSet<QString>& ids) {
    return std::any_of(items.cbegin(), items.cend(),
                       [&](const PlayItem& item) { return ids.contains(item.id()); });
}

QList<PlayItem> without(const QList<PlayItem>& items, const QSet<QString>& ids) {
    QList<PlayItem> kept;
    kept.reserve(items.size());
    for (const PlayItem& item : items) {
        if (!ids.contains(item.id())) {
            kept.append(item);
        }
    }
    return kept;
}

} // namespace

MusicQueue::MusicQueue() : MusicQueue(QRandomGenerator::system()->generate64()) {}

MusicQueue::MusicQueue(quint64 seed) : m_random(seed) {}

bool MusicQueue::hasNext(PlayRepeat repeat) const {
    return canNext() || (repeat == PlayRepeat::all && size() >= 2);
}

std::optional<int> MusicQueue::nextIndex(PlayRepeat repeat) const {
    if (canNext()) {
        return m_index + 1;
    }
    if (repeat == PlayRepeat::all && size() >= 2) {
        return 0;
    }
    return std::nullopt;
}

void MusicQueue::start(const QList<PlayItem>& items, int index, bool shuffle) {
    m_original = items;
    m_items = items;
    // The empty case is split off because std::clamp needs a lower bound no greater than the upper
    // one, and the upper one would be -1.
    m_index = items.isEmpty() ? 0 : std::clamp(index, 0, static_cast<int>(items.size()) - 1);
    if (shuffle && !m_items.isEmpty()) {
        // For [A, B, C, D] with index 2 this gives [C, A, B, D]; only the last three are then
        // shuffled, and C is current at 0.
        m_items.move(m_index, 0);
        std::shuffle(m_items.begin() + 1, m_items.end(), m_random);
        m_index = 0;
    }
}

void MusicQueue::setIndex(int i) {
    m_index = m_items.isEmpty() ? 0 : std::clamp(i, 0, size() - 1);
}

void MusicQueue::clear() {
    m_items.clear();
    m_original.clear();
    m_index = 0;
}

bool MusicQueue::enqueue(const QList<PlayItem>& items, bool next) {
    if (m_items.isEmpty()) {
        return false;
    }
    const PlayItem current = this->current();
    QList<PlayItem> add;
    QSet<QString> added;
    for (const PlayItem& item : items) {
        if (item.id() != current.id() && !added.contains(item.id())) {
            added.insert(item.id());
            add.append(item);
        }
    }
    if (add.isEmpty()) {
        return false;
    }
    // Earlier copies move rather than repeat; the current entry is never touched (its id is not
    // among the added ones).
    int before = 0;
    for (int i = 0; i < m_index; ++i) {
        if (!added.contains(m_items.at(i).id())) {
            ++before;
        }
    }
    // Example: in [A, B, C, D] with C current, enqueueing A and E as next counts only B before C.
    // The list shrinks to [B, C, D] with index 1, and the inserts give [B, C, A, E, D].
    m_items = without(m_items, added);
    m_index = before;
    if (next) {
        for (int i = 0; i < add.size(); ++i) {
            m_items.insert(m_index + 1 + i, add.at(i));
        }
    } else {
        m_items.append(add);
    }
    // The given order takes the songs at its end even when they play next, so they come last once
    // shuffle is turned off.
    m_original = without(m_original, added);
    m_original.append(add);
    return true;
}

MusicQueue::Removal MusicQueue::remove(const QSet<QString>& ids) {
    if (m_items.isEmpty() || !holdsAny(m_items, ids)) {
        return Removal::None;
    }
    // Counts the surviving songs before the current one, which is its new index. Removing B from
    // [A, B, C] while it is current gives 1, now C; removing a current C gives 2, clamped to 1,
    // which is B.
    int before = 0;
    for (int i = 0; i < m_index; ++i) {
        if (!ids.contains(m_items.at(i).id())) {
            ++before;
        }
    }
    // Must be read before m_items is replaced, since current() looks the song up by the old index.
    const bool currentRemoved = ids.contains(current().id());
    QList<PlayItem> kept = without(m_items, ids);
    if (kept.isEmpty()) {
        clear();
        return Removal::Emptied;
    }
    m_items = std::move(kept);
    m_original = without(m_original, ids);
    // The song that followed the current one, or the new last song.
    m_index = std::clamp(before, 0, size() - 1);
    return currentRemoved ? Removal::CurrentRemoved : Removal::Kept;
}

MusicQueue::Removal MusicQueue::removeAt(int i) {
    if (i < 0 || i >= size()) {
        return Removal::None;
    }
    // Handled apart so that the clamp below never sees an empty list.
    if (size() == 1) {
        clear();
        return Removal::Emptied;
    }
    const PlayItem removed = m_items.takeAt(i);
    // Copies of a song share an id, so the first match goes; one entry leaves each list and both
    // still hold the same songs.
    const auto inOriginal =
        std::find_if(m_original.begin(), m_original.end(),
                     [&](const PlayItem& item) { return item.id() == removed.id(); });
    if (inOriginal != m_original.end()) {
        m_original.erase(inOriginal);
    }
    const bool currentRemoved = i == m_index;
    // Only a removal ahead of the current song shifts it. Removing the current one leaves the
    // index on its follower.
    if (i < m_index) {
        --m_index;
    }
    // The song that followed the current one, or the new last song.
    m_index = std::clamp(m_index, 0, size() - 1);
    return currentRemoved ? Removal::CurrentRemoved : Removal::Kept;
}

bool MusicQueue::move(int from, int to) {
    if (from < 0 || from >= size()) {
        return false;
    }
    int current = m_index;
    PlayItem item = m_items.takeAt(from);
    // size() is already one smaller here, so a target equal to it appends.
    const int target = std::clamp(to, 0, size());
    m_items.insert(target, std::move(item));
    if (from == current) {
        current = target;
    } else {
        // With B current at 1 in [A, B, C, D], moving 0 to 2 gives [B, C, A, D] and index 0;
        // moving 3 to 0 gives [D, A, B, C] and index 2.
        if (from < current) {
            --current;
        }
        if (target <= current) {
            ++current;
        }
    }
    m_index = current;
    return true;
}

void MusicQueue::setShuffle(bool on) {
    if (m_items.isEmpty()) {
        return;
    }
    if (on) {
        // Songs up to and including the current one keep their places, unlike in start(), which
        // brings the chosen song to the front.
        std::shuffle(m_items.begin() + m_index + 1, m_items.end(), m_random);
        return;
    }
    // The id is copied because the next assignment replaces the list it comes from. For a song
    // standing twice, the search settles on its first copy.
    const QString id = current().id();
    m_items = m_original;
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const PlayItem& item) { return item.id() == id; });
    m_index = found == m_items.cend() ? 0 : static_cast<int>(found - m_items.cbegin());
}

std::optional<int> MusicQueue::adoptionIndex(const QString& id) const {
    if (m_items.isEmpty()) {
        return std::nullopt;
    }
    // A list may hold a song twice: the entry that follows is the one the player moved on to.
    const int following = canNext() ? m_index + 1 : 0;
    if (m_items.at(following).id() == id) {
        return following;
    }
    for (int i = 0; i < size(); ++i) {
        if (m_items.at(i).id() == id) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<MusicQueue::Session> MusicQueue::session() const {
    if (m_items.isEmpty() || !current().asset()) {
        return std::nullopt;
    }
    Session session;
    for (int i = 0; i < size(); ++i) {
        if (m_items.at(i).asset()) {
            // The place is counted among library songs only: for [A, x, B] with x lacking an asset
            // and B current, ids holds just A at this point, so index becomes 1 rather than 2.
            if (i == m_index) {
                session.index = static_cast<int>(session.ids.size());
            }
            session.ids.append(m_items.at(i).id());
        }
    }
    return session;
}
