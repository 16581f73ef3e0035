/*
 * Keeps an ordered list of ids in the preferences. Changes that stand alone run as jobs on one
 * serial queue, each reading the list, editing it and committing. The stage functions do the same
 * read and edit on the caller's batch and leave both the queue and the commit to the caller.
 */
#include "app/library/stores/favorites_store.h"

#include "app/async/serial_queue.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

#include <QSet>

namespace {

async::SerialQueue& writes() {
    static async::SerialQueue value;
    return value;
}

// Reads the set, lets `change` edit it, and writes it back.
template <class Change> auto edit(Change change) {
    // Call this only from a job on writes(): the read and the commit must not be separated by
    // another change of the list.
    StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::favoriteVideoIds);
    auto result = change(stored.ids);
    PreferenceBatch batch;
    batch.keepAsideIf(stored.damaged, PreferenceKeys::favoriteVideoIds);
    batch.set(PreferenceKeys::favoriteVideoIds, stored.ids);
    batch.commit();
    return result;
}

} // namespace

QStringList FavoritesStore::all() {
    return StoredValue::readIdSet(PreferenceKeys::favoriteVideoIds).ids;
}

QCoro::Task<bool> FavoritesStore::toggle(QString id) {
    return writes().run([id = std::move(id)] {
        return edit([&](QStringList& ids) {
            // The removal itself tells whether the id was there, so no separate lookup is needed.
            if (ids.removeOne(id)) {
                return false;
            }
            ids.append(id);
            return true;
        });
    });
}

QCoro::Task<void> FavoritesStore::addAll(QStringList added) {
    return writes().run([added = std::move(added)] {
        PreferenceBatch batch;
        stageAddAll(batch, added);
        batch.commit();
    });
}

void FavoritesStore::stageAddAll(PreferenceBatch& batch, const QStringList& added) {
    StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::favoriteVideoIds);
    // The set answers membership quickly while the list keeps the order. New ids go into both, so
    // duplicates within the argument are dropped too: stored [a] with added [b, a, b] gives [a,
    // b].
    QSet<QString> present(stored.ids.cbegin(), stored.ids.cend());
    for (const QString& id : added) {
        if (!present.contains(id)) {
            present.insert(id);
            stored.ids.append(id);
        }
    }
    batch.keepAsideIf(stored.damaged, PreferenceKeys::favoriteVideoIds);
    batch.set(PreferenceKeys::favoriteVideoIds, stored.ids);
}

void FavoritesStore::stageCarry(PreferenceBatch& batch, const QHash<QString, QString>& moves) {
    StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::favoriteVideoIds);
    QStringList carried;
    QSet<QString> present;
    for (const QString& id : stored.ids) {
        // An id without a move maps to itself, and moves are not chained. When two ids end up
        // equal, the first place wins: [a, b, c] with a moved to c gives [c, b]. As with
        // stageAddAll(), the caller must commit before anything else can change the list.
        const QString now = moves.value(id, id);
        if (!present.contains(now)) {
            present.insert(now);
            carried.append(now);
        }
    }
    batch.keepAsideIf(stored.damaged, PreferenceKeys::favoriteVideoIds);
    batch.set(PreferenceKeys::favoriteVideoIds, carried);
}

QCoro::Task<void> FavoritesStore::removeAll(QStringList removed) {
    return writes().run([removed = std::move(removed)] {
        edit([&](QStringList& ids) {
            ids.removeIf([&](const QString& id) { return removed.contains(id); });
            // Nobody uses this value, but edit() stores what the change returns, so it cannot be
            // void.
            return true;
        });
    });
}
