/*
 * Keeps the favourite ids as one list in the preferences: a change reads the stored list, edits a
 * copy and writes it back whole in one batch, together with whether the value read was damaged.
 */
#include "app/music/music_favorites_store.h"

#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

namespace {

void write(const StoredValue::IdSetRead& stored, const QStringList& ids) {
    PreferenceBatch batch;
    batch.keepAsideIf(stored.damaged, PreferenceKeys::favoriteSongIds);
    batch.set(PreferenceKeys::favoriteSongIds, ids);
    batch.commit();
}

} // namespace

QStringList MusicFavoritesStore::all() {
    return StoredValue::readIdSet(PreferenceKeys::favoriteSongIds).ids;
}

bool MusicFavoritesStore::toggle(const QString& id) {
    const StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::favoriteSongIds);
    QStringList ids = stored.ids;
    // removeOne tells whether the id was there, so one lookup decides both the removal and the
    // result; a new id goes to the end, which keeps the order of adding.
    const bool added = !ids.removeOne(id);
    if (added) {
        ids.append(id);
    }
    write(stored, ids);
    return added;
}

void MusicFavoritesStore::removeAll(const QSet<QString>& removed) {
    const StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::favoriteSongIds);
    QStringList ids = stored.ids;
    ids.removeIf([&](const QString& id) { return removed.contains(id); });
    write(stored, ids);
}
