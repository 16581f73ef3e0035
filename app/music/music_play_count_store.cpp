/*
 * Keeps one play count per song id as a single JSON object in the preferences. No copy is held
 * between calls: each one reads and filters the whole object, and a change writes it back whole.
 * Damage noticed while reading travels with the counts, so that the write knows to keep the old
 * text aside.
 */
#include "app/music/music_play_count_store.h"

#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

#include <limits>

using Json = nlohmann::ordered_json;

namespace {

struct CountsRead {
    // Only the integer members, in stored order.
    Json object = Json::object();
    // Set when the stored value was damaged as a whole, or when a member was skipped for not being
    // an integer.
    bool damaged = false;
};

CountsRead read() {
    StoredValue::JsonRead stored =
        StoredValue::readJson(PreferenceKeys::songPlayCounts, StoredValue::Kind::Object);
    CountsRead counts;
    counts.damaged = stored.damaged;
    for (auto it = stored.value.begin(); it != stored.value.end(); ++it) {
        if (const std::optional<qint64> count = StoredValue::asInteger(it.value())) {
            counts.object[it.key()] = *count;
        } else {
            counts.damaged = true;
        }
    }
    return counts;
}

// The plain get<qint64>() relies on read() having let integers through and nothing else.
MusicPlayCountStore::Counts toHash(const Json& object) {
    MusicPlayCountStore::Counts counts;
    counts.reserve(static_cast<qsizetype>(object.size()));
    for (auto it = object.begin(); it != object.end(); ++it) {
        counts.insert(QString::fromStdString(it.key()), it.value().get<qint64>());
    }
    return counts;
}

void write(const CountsRead& counts) {
    PreferenceBatch batch;
    // The old text's copy and its replacement go into one batch, under one commit.
    batch.keepAsideIf(counts.damaged, PreferenceKeys::songPlayCounts);
    batch.set(PreferenceKeys::songPlayCounts, StoredValue::encode(counts.object));
    batch.commit();
}

} // namespace

MusicPlayCountStore::Counts MusicPlayCountStore::record(const QString& id) {
    CountsRead counts = read();
    const std::string key = id.toStdString();
    // Looked up with find() because operator[] would add a null member for a new id, and reading
    // that as a number would throw.
    const auto found = counts.object.find(key);
    const qint64 count = found == counts.object.end() ? 0 : found->get<qint64>();
    // A count at the limit stays there rather than overflowing.
    counts.object[key] = count < std::numeric_limits<qint64>::max() ? count + 1 : count;
    write(counts);
    return toHash(counts.object);
}

MusicPlayCountStore::Counts MusicPlayCountStore::all() {
    return toHash(read().object);
}

// An id without a count is passed over, and the object is written even when nothing was removed.
void MusicPlayCountStore::removeAll(const QSet<QString>& ids) {
    CountsRead counts = read();
    for (const QString& id : ids) {
        counts.object.erase(id.toStdString());
    }
    write(counts);
}
