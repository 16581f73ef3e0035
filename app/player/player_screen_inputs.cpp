/*
 * Holds the opener's values until the lock and tells the caller from each setter whether a value
 * was taken, which PlayerScreenState turns into its change signal. The start index is stored raw
 * and brought into range when the start item is read.
 */
#include "app/player/player_screen_inputs.h"

#include "app/player/player_log.h"

#include <QUrl>

#include <algorithm>

QVariant PlayerScreenInputs::itemsValue(const QList<PlayItem>& items) {
    return QVariant::fromValue(items);
}

const PlayItem& PlayerScreenInputs::startItem() const {
    if (m_items.isEmpty()) {
        // Static because the method returns a reference, which must stay valid after the call.
        static const PlayItem none = PlayItem::network(QUrl(), QString());
        return none;
    }
    // With three items, an index of 7 gives entry 2 and an index of -1 gives entry 0.
    return m_items.at(std::clamp(m_startIndex, 0, static_cast<int>(m_items.size()) - 1));
}

bool PlayerScreenInputs::setItemsValue(const QVariant& value) {
    if (!value.isValid()) {
        return false;
    }
    if (!value.canConvert<QList<PlayItem>>()) {
        qCWarning(lcPlayerScreen) << "the player screen was given no list of items";
        return false;
    }
    return setItems(value.value<QList<PlayItem>>());
}

bool PlayerScreenInputs::setItems(QList<PlayItem> items) {
    if (m_locked) {
        return false;
    }
    // Lists are not compared, so setting an equal list again still reports a change.
    m_items = std::move(items);
    return true;
}

bool PlayerScreenInputs::setStartIndex(int index) {
    if (m_locked || m_startIndex == index) {
        return false;
    }
    m_startIndex = index;
    return true;
}

bool PlayerScreenInputs::setShuffle(bool shuffle) {
    if (m_locked || m_shuffle == shuffle) {
        return false;
    }
    m_shuffle = shuffle;
    return true;
}

bool PlayerScreenInputs::setHeroTag(const QString& tag) {
    if (m_locked) {
        return false;
    }
    m_heroTag = tag.isEmpty() ? std::nullopt : std::optional<QString>(tag);
    return true;
}
