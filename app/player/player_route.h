#pragma once

// What playItems hands the video player page (PlayerScreen): the play list unchanged (audio
// items included), the start index, shuffle and the hero tag of the tapped tile. The page reads
// it from its `route` property; the push that opened the page owns it until the page closed.
// UI thread.

#include "app/models/play_item.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PlayerRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by playItems")
    Q_PROPERTY(int count READ count CONSTANT FINAL)
    // The play list in the form PlayerScreenState's `items` takes.
    Q_PROPERTY(QVariant itemsValue READ itemsValue CONSTANT FINAL)
    Q_PROPERTY(int startIndex READ startIndex CONSTANT FINAL)
    Q_PROPERTY(bool shuffle READ shuffle CONSTANT FINAL)
    Q_PROPERTY(QString heroTag READ heroTagText CONSTANT FINAL)

public:
    PlayerRoute(QList<PlayItem> items, int startIndex, bool shuffle, std::optional<QString> heroTag,
                QObject* parent = nullptr);

    const QList<PlayItem>& items() const { return m_items; }
    QVariant itemsValue() const;
    int count() const { return static_cast<int>(m_items.size()); }
    int startIndex() const { return m_startIndex; }
    bool shuffle() const { return m_shuffle; }
    const std::optional<QString>& heroTag() const { return m_heroTag; }
    QString heroTagText() const { return m_heroTag.value_or(QString()); }

    // The title of the item at the index ("" when it has none or the index is outside).
    Q_INVOKABLE QString titleAt(int index) const;

private:
    QList<PlayItem> m_items;
    int m_startIndex = 0;
    bool m_shuffle = false;
    std::optional<QString> m_heroTag;
};
