/*
 * Each change goes to the list and the set together, because active() and count() read the list
 * while contains() reads the set.
 */
#include "app/library/home/library_selection.h"

void LibrarySelection::add(const QString& id) {
    if (!m_set.contains(id)) {
        m_set.insert(id);
        m_order.append(id);
    }
}

bool LibrarySelection::toggle(const QString& id) {
    // The result of remove() tells whether the id was selected; removeOne then walks the list.
    if (m_set.remove(id)) {
        m_order.removeOne(id);
        return false;
    }
    m_set.insert(id);
    m_order.append(id);
    return true;
}

void LibrarySelection::addAll(const QStringList& ids) {
    m_set.reserve(m_set.size() + ids.size());
    m_order.reserve(m_order.size() + ids.size());
    for (const QString& id : ids) {
        add(id);
    }
}

void LibrarySelection::keepOnly(const QSet<QString>& present) {
    // Counts the ids dropped; at zero the set still matches the list and is not rebuilt.
    if (m_order.removeIf([&present](const QString& id) { return !present.contains(id); }) > 0) {
        m_set = QSet<QString>(m_order.cbegin(), m_order.cend());
    }
}

void LibrarySelection::keepOnlyVideos(const QList<MediaAssetPtr>& videos) {
    QSet<QString> present;
    present.reserve(videos.size());
    for (const MediaAssetPtr& video : videos) {
        present.insert(video->id);
    }
    keepOnly(present);
}

void LibrarySelection::clear() {
    m_order.clear();
    m_set.clear();
}
