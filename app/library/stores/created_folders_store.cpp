/*
 * Keeps a list of folder paths in the preferences, compared without regard to letter case. Each
 * change is one job on a shared serial queue that reads the list, edits it and commits it, so a
 * later change starts from the earlier one's result.
 */
#include "app/library/stores/created_folders_store.h"

#include "app/async/serial_queue.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

namespace {

async::SerialQueue& writes() {
    static async::SerialQueue queue;
    return queue;
}

void write(const StoredValue::IdSetRead& stored, const QStringList& paths) {
    PreferenceBatch batch;
    batch.keepAsideIf(stored.damaged, PreferenceKeys::createdFolders);
    batch.set(PreferenceKeys::createdFolders, paths);
    batch.commit();
}

bool sameFolder(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QCoro::Task<QStringList> CreatedFoldersStore::all() {
    co_return StoredValue::readIdSet(PreferenceKeys::createdFolders).ids;
}

QCoro::Task<void> CreatedFoldersStore::add(QString path) {
    return writes().run([path = std::move(path)] {
        StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::createdFolders);
        // The check belongs inside the job, since a queued earlier change may just have added the
        // path. With "Movies/Trips/" stored, "movies/trips/" ends here unwritten, but
        // "Movies/Trips" without its last slash counts as another folder.
        for (const QString& entry : std::as_const(stored.ids)) {
            if (sameFolder(entry, path)) {
                return;
            }
        }
        QStringList paths = stored.ids;
        paths.append(path);
        write(stored, paths);
    });
}

QCoro::Task<void> CreatedFoldersStore::remove(QString path) {
    return writes().run([path = std::move(path)] {
        StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::createdFolders);
        QStringList paths = stored.ids;
        // Removing by the same comparison as add() lets any spelling of the path find its entry.
        paths.removeIf([&path](const QString& entry) { return sameFolder(entry, path); });
        write(stored, paths);
    });
}
