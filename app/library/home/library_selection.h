#pragma once

// The selected videos of the home screen: their ids in the order they were selected, with a set
// beside the list so that membership is one look-up (selecting all of 50,000 videos stays
// linear). Selection mode is on exactly while an id is selected. A plain value; UI thread.

#include "app/models/media_asset.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class LibrarySelection {
public:
    // Selection mode: at least one id is selected.
    bool active() const { return !m_order.isEmpty(); }
    int count() const { return static_cast<int>(m_order.size()); }
    // In the order they were selected.
    const QStringList& ids() const { return m_order; }
    const QSet<QString>& idSet() const { return m_set; }
    bool contains(const QString& id) const { return m_set.contains(id); }

    // Adds the id unless it is selected.
    void add(const QString& id);
    // Removes a selected id, adds another; true when the id is now selected.
    bool toggle(const QString& id);
    // Adds the ids not yet selected, in their order.
    void addAll(const QStringList& ids);
    // Keeps only the ids that are present, in their order.
    void keepOnly(const QSet<QString>& present);
    // Keeps only the ids of these videos (the ones a load found), in their order.
    void keepOnlyVideos(const QList<MediaAssetPtr>& videos);
    void clear();

private:
    QStringList m_order;
    QSet<QString> m_set;
};
