/*
 * Reads the pinned ids straight from the preferences, and changes them by a read, edit and write
 * run as one step on a serial queue, so that no toggle starts from a list another is still
 * changing.
 */
#include "app/network/pinned_server_store.h"

#include "app/async/serial_queue.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

namespace {
async::SerialQueue& queue() {
    static async::SerialQueue value;
    return value;
}
} // namespace

QStringList PinnedServerStore::all() {
    return StoredValue::readIdSet(PreferenceKeys::dlnaPinned).ids;
}

QCoro::Task<QStringList> PinnedServerStore::toggle(QString id) {
    return queue().run([id = std::move(id)] {
        StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::dlnaPinned);
        // False means the id was absent, so it goes last.
        if (!stored.ids.removeOne(id)) {
            stored.ids.append(id);
        }
        PreferenceBatch batch;
        batch.keepAsideIf(stored.damaged, PreferenceKeys::dlnaPinned);
        batch.set(PreferenceKeys::dlnaPinned, stored.ids);
        batch.commit();
        return stored.ids;
    });
}
