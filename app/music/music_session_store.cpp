/*
 * Stores the music queue and the position in its current song as two separate preferences, so a
 * position update need not encode the queue again. readQueue decodes the queue for load and also
 * tells the writers whether the stored value is damaged. The writers put their changes into a
 * batch, with the copy of a damaged value queued ahead of its replacement or removal.
 */
#include "app/music/music_session_store.h"

#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

using Json = nlohmann::ordered_json;

namespace {

struct QueueRead {
    std::optional<MusicSession> session;
    // Stored, but not a readable queue (an index outside the ids is readable: no session).
    bool damaged = false;
};

QueueRead readQueue() {
    QueueRead read;
    // An absent key is an ordinary state, not damage, so there is nothing to keep aside.
    if (!Preferences::instance().contains(PreferenceKeys::musicSession)) {
        return read;
    }
    const StoredValue::JsonRead stored =
        StoredValue::readJson(PreferenceKeys::musicSession, StoredValue::Kind::Object);
    const Json* ids = StoredValue::member(stored.value, "ids");
    const Json* index = StoredValue::member(stored.value, "index");
    if (stored.damaged || !ids || !ids->is_array() || !index) {
        read.damaged = true;
        return read;
    }
    MusicSession session;
    for (const Json& id : *ids) {
        const std::optional<QString> text = StoredValue::asText(id);
        if (!text) {
            // Skipping it would move every later song under the index.
            read.damaged = true;
            return read;
        }
        session.ids.append(*text);
    }
    const std::optional<qint64> number = StoredValue::asInteger(*index);
    if (!number) {
        read.damaged = true;
        return read;
    }
    // Compared as a 64-bit number before narrowing, so 4294967296 is rejected instead of wrapping
    // to index 0. An empty id list has no valid index and so gives no session.
    if (*number >= 0 && *number < session.ids.size()) {
        session.index = static_cast<int>(*number);
        read.session = std::move(session);
    }
    return read;
}

// True when the key exists but yields no integer; an absent key gives false.
bool positionUnreadable() {
    const Preferences& preferences = Preferences::instance();
    return preferences.contains(PreferenceKeys::musicSessionPosition) &&
           !preferences.getInt(PreferenceKeys::musicSessionPosition);
}

} // namespace

void MusicSessionStore::saveQueue(const QStringList& ids, int index) {
    Json value = Json::object();
    Json list = Json::array();
    for (const QString& id : ids) {
        list.push_back(StoredValue::text(id));
    }
    // The ordered JSON type keeps insertion order, so these two assignments fix the order in the
    // stored text.
    value["ids"] = std::move(list);
    value["index"] = index;
    PreferenceBatch batch;
    // The stored queue is decoded again here, since this class holds no state that could tell
    // whether it is damaged.
    batch.keepAsideIf(readQueue().damaged, PreferenceKeys::musicSession);
    batch.set(PreferenceKeys::musicSession, StoredValue::encode(value));
    batch.commit();
}

void MusicSessionStore::savePosition(std::chrono::microseconds position) {
    // The cast drops the fraction: 1999 microseconds become 1 ms.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(position);
    PreferenceBatch batch;
    batch.keepAsideIf(positionUnreadable(), PreferenceKeys::musicSessionPosition);
    batch.set(PreferenceKeys::musicSessionPosition, static_cast<qint64>(ms.count()));
    batch.commit();
}

std::optional<MusicSession> MusicSessionStore::load() {
    std::optional<MusicSession> session = readQueue().session;
    if (session) {
        // The position has its own key and is not checked against the queue, so a missing one
        // still leaves a usable session that starts at zero.
        const qint64 ms =
            Preferences::instance().getInt(PreferenceKeys::musicSessionPosition).value_or(0);
        session->position = std::chrono::milliseconds(std::max<qint64>(ms, 0));
    }
    return session;
}

void MusicSessionStore::clear() {
    PreferenceBatch batch;
    // Both damage checks run before the batch is committed, while the old values can still be
    // read.
    batch.keepAsideIf(readQueue().damaged, PreferenceKeys::musicSession);
    batch.keepAsideIf(positionUnreadable(), PreferenceKeys::musicSessionPosition);
    batch.remove(PreferenceKeys::musicSession);
    batch.remove(PreferenceKeys::musicSessionPosition);
    batch.commit();
}
