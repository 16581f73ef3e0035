#pragma once

// What the opener gives the player screen: the list of items, the entry to start at, shuffle
// and the hero tag of the opening picture. Each is taken only until the screen opens (lock);
// the setters answer whether the screen should announce a change. UI thread.

#include "app/models/play_item.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class PlayerScreenInputs {
public:
    // The value of the `items` property for a list of items (what the opener passes).
    static QVariant itemsValue(const QList<PlayItem>& items);

    const QList<PlayItem>& items() const { return m_items; }
    int startIndex() const { return m_startIndex; }
    bool shuffle() const { return m_shuffle; }
    const std::optional<QString>& heroTag() const { return m_heroTag; }
    // The entry to start at, within the list; a placeholder before the list was given (QML reads
    // the bindings first).
    const PlayItem& startItem() const;

    // An invalid value is not given yet (the page binds it to its route); a value that is no
    // list of items is refused with a warning.
    bool setItemsValue(const QVariant& value);
    bool setItems(QList<PlayItem> items);
    bool setStartIndex(int index);
    bool setShuffle(bool shuffle);
    // An empty tag is none.
    bool setHeroTag(const QString& tag);
    // The screen opened: later values are ignored.
    void lock() { m_locked = true; }

private:
    QList<PlayItem> m_items;
    int m_startIndex = 0;
    bool m_shuffle = false;
    std::optional<QString> m_heroTag;
    bool m_locked = false;
};
