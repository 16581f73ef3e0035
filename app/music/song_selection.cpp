/*
 * Keeps a list for the order of choosing and a hash set for quick lookups in step: each change
 * updates both before changed() goes out, so handlers that read either see the same selection.
 */
#include "app/music/song_selection.h"

SongSelection::SongSelection(QObject* parent) : QObject(parent) {}

void SongSelection::toggle(const QString& id) {
    if (m_ids.remove(id)) {
        m_order.removeOne(id);
    } else {
        m_ids.insert(id);
        m_order.append(id);
    }
    Q_EMIT changed();
}

void SongSelection::clear() {
    if (m_order.isEmpty()) {
        return;
    }
    m_order.clear();
    m_ids.clear();
    Q_EMIT changed();
}

void SongSelection::setAll(const QStringList& ids) {
    m_order.clear();
    m_ids.clear();
    for (const QString& id : ids) {
        if (!m_ids.contains(id)) {
            m_ids.insert(id);
            m_order.append(id);
        }
    }
    Q_EMIT changed();
}
