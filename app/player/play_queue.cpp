/*
 * Keeps two lists in step: the given list and the play order, whose entries remember their index
 * in the given one. Resetting rebuilds the play order from the given list; shuffling rearranges
 * only the tail, and the remembered index leads back to the playing entry when the order is
 * restored.
 */
#include "app/player/play_queue.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

PlayQueue::PlayQueue(QRandomGenerator* random) : m_random(random) {}

void PlayQueue::reset(const QList<PlayItem>& items, int startIndex) {
    m_given = items;
    fillInGivenOrder();
    // An empty list is handled apart because std::clamp needs an upper bound no lower than its
    // lower one. With three entries a start index of 7 becomes 2.
    m_current = m_entries.empty() ? 0 : std::clamp(startIndex, 0, length() - 1);
    m_shuffled = false;
}

void PlayQueue::fillInGivenOrder() {
    m_entries.clear();
    m_entries.reserve(static_cast<std::size_t>(m_given.size()));
    for (int i = 0; i < m_given.size(); ++i) {
        m_entries.push_back(Entry{m_given.at(i), i});
    }
}

const PlayItem& PlayQueue::current() const {
    return m_entries.at(static_cast<std::size_t>(m_current)).item;
}

QList<PlayItem> PlayQueue::items() const {
    QList<PlayItem> items;
    items.reserve(length());
    for (const Entry& entry : m_entries) {
        items.append(entry.item);
    }
    return items;
}

bool PlayQueue::canJumpTo(int index) const {
    return index != m_current && index >= 0 && index < length();
}

void PlayQueue::setCurrentIndex(int index) {
    if (index >= 0 && index < length()) {
        m_current = index;
    }
}

void PlayQueue::setShuffled(bool on) {
    m_shuffled = on;
    if (m_entries.empty()) {
        return;
    }
    if (on) {
        // Fisher-Yates over the entries after the playing one.
        QRandomGenerator* random = m_random != nullptr ? m_random : QRandomGenerator::global();
        // With five entries and index 1 playing, first is 2 and i takes 5 and 4, so only indexes 2
        // to 4 trade places.
        const std::size_t first = static_cast<std::size_t>(m_current) + 1;
        for (std::size_t i = m_entries.size(); i > first + 1; --i) {
            const auto j =
                first + static_cast<std::size_t>(random->bounded(static_cast<quint64>(i - first)));
            std::swap(m_entries[i - 1], m_entries[j]);
        }
    } else {
        // Read before the refill, which destroys the entries.
        const int origin = m_entries.at(static_cast<std::size_t>(m_current)).origin;
        fillInGivenOrder();
        m_current = std::clamp(origin, 0, length() - 1);
    }
}
