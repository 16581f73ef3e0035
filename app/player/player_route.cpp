/*
 * Keeps the opener's list and options exactly as given, with the start index not checked against
 * the list, and turns them into values QML can read; nothing changes after construction.
 */
#include "app/player/player_route.h"

#include "app/player/player_screen_state.h"

PlayerRoute::PlayerRoute(QList<PlayItem> items, int startIndex, bool shuffle,
                         std::optional<QString> heroTag, QObject* parent)
    : QObject(parent), m_items(std::move(items)), m_startIndex(startIndex), m_shuffle(shuffle),
      m_heroTag(std::move(heroTag)) {}

QString PlayerRoute::titleAt(int index) const {
    if (index < 0 || index >= m_items.size()) {
        return {};
    }
    return m_items.at(index).title().value_or(QString());
}

QVariant PlayerRoute::itemsValue() const {
    return PlayerScreenState::itemsValue(m_items);
}
