/*
 * Keeps a list of song ids, newest first, under one preference key; record() and removeAll() each
 * read it, edit it and write it back whole.
 */
#include "app/music/music_recent_store.h"

#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

namespace {

void write(const StoredValue::IdSetRead& stored, const QStringList& ids) {
    PreferenceBatch batch;
    // Joins the same batch as the new list, so a damaged old value is kept aside when it is
    // replaced.
    batch.keepAsideIf(stored.damaged, PreferenceKeys::recentSongIds);
    batch.set(PreferenceKeys::recentSongIds, ids);
    batch.commit();
}

} // namespace

QStringList MusicRecentStore::record(const QString& id) {
    const StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::recentSongIds);
    QStringList ids = stored.ids;
    // Removing before prepending moves a repeated song: recording C into [A, B, C] gives [C, A,
    // B].
    ids.removeAll(id);
    ids.prepend(id);
    if (ids.size() > kCapacity) {
        // Cutting the tail drops the oldest ids.
        ids.resize(kCapacity);
    }
    write(stored, ids);
    return ids;
}

QStringList MusicRecentStore::all() {
    return StoredValue::readIdSet(PreferenceKeys::recentSongIds).ids;
}

void MusicRecentStore::removeAll(const QSet<QString>& removed) {
    const StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::recentSongIds);
    QStringList ids = stored.ids;
    ids.removeIf([&](const QString& id) { return removed.contains(id); });
    write(stored, ids);
}
