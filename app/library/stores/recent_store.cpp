/*
 * Keeps the recently opened videos as one JSON array that is read and rewritten whole. Queued
 * changes decode the list, alter it and commit it within one step of a shared queue, while plain
 * reads go straight to the stored value. stageCarry takes no turn in that queue and only fills the
 * caller's batch, so the caller must commit without awaiting anything in between, or it could
 * overwrite a newer change with the entries it read earlier.
 */
#include "app/library/stores/recent_store.h"

#include "app/async/serial_queue.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/store_clock.h"

#include <QSet>

using Json = nlohmann::ordered_json;

namespace {

async::SerialQueue& queue() {
    static async::SerialQueue value;
    return value;
}

struct Entries {
    QList<RecentEntry> list;
    bool damaged = false;
};

// The damaged flag gathers what the JSON read reported, what fromJson flags and the elements it
// rejects. It stays with the list so that stage can pass it on when those elements are about to be
// dropped.
Entries read() {
    StoredValue::JsonRead stored =
        StoredValue::readJson(PreferenceKeys::recentOpened, StoredValue::Kind::Array);
    Entries entries{{}, stored.damaged};
    for (const Json& element : stored.value) {
        if (auto entry = RecentEntry::fromJson(element, &entries.damaged)) {
            entries.list.append(std::move(*entry));
        } else {
            entries.damaged = true;
        }
    }
    return entries;
}

// Kept apart from write so that stageCarry can put the list into a batch that also holds other
// stores' changes.
void stage(PreferenceBatch& batch, const Entries& entries) {
    Json array = Json::array();
    for (const RecentEntry& entry : entries.list) {
        array.push_back(entry.toJson());
    }
    batch.keepAsideIf(entries.damaged, PreferenceKeys::recentOpened);
    batch.set(PreferenceKeys::recentOpened, StoredValue::encode(array));
}

void write(const Entries& entries) {
    PreferenceBatch batch;
    stage(batch, entries);
    batch.commit();
}

// The first entry with the id, or nullptr.
RecentEntry* find(Entries& entries, const QString& id) {
    // The pointer refers into the caller's list and holds only until entries are added to it or
    // removed from it.
    for (RecentEntry& entry : entries.list) {
        if (entry.assetId == id) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

QList<RecentEntry> RecentStore::all() {
    return read().list;
}

std::optional<RecentEntry> RecentStore::progressFor(const QString& id) {
    Entries entries = read();
    if (RecentEntry* entry = find(entries, id)) {
        return *entry;
    }
    return std::nullopt;
}

QCoro::Task<void> RecentStore::recordOpened(QString id, QString title) {
    return queue().run([id = std::move(id), title = std::move(title)] {
        Entries entries = read();
        RecentEntry opened;
        // The values are copied out before removeIf below, which would leave `previous` pointing
        // at a removed or shifted entry. A video not seen before keeps the defaults of
        // RecentEntry.
        if (const RecentEntry* previous = find(entries, id)) {
            opened.pos = previous->pos;
            opened.dur = previous->dur;
        }
        entries.list.removeIf([&](const RecentEntry& entry) { return entry.assetId == id; });
        opened.assetId = id;
        opened.name = title;
        opened.time = QDateTime::fromMSecsSinceEpoch(StoreClock::nowMs());
        entries.list.prepend(std::move(opened));
        // The newest entry is in front, so cutting the tail drops the oldest. With 50 stored, a
        // new id makes 51 and the last one goes; reopening a listed id leaves 50.
        if (entries.list.size() > kMaxEntries) {
            entries.list.resize(kMaxEntries);
        }
        write(entries);
    });
}

QCoro::Task<void> RecentStore::updateProgress(QString id, qint64 positionMs, qint64 durationMs) {
    return queue().run([id = std::move(id), positionMs, durationMs] {
        Entries entries = read();
        RecentEntry* entry = find(entries, id);
        if (!entry) {
            return;
        }
        entry->pos = positionMs;
        entry->dur = durationMs;
        write(entries);
    });
}

QCoro::Task<void> RecentStore::rename(QString id, QString name) {
    return queue().run([id = std::move(id), name = std::move(name)] {
        Entries entries = read();
        RecentEntry* entry = find(entries, id);
        if (!entry) {
            return;
        }
        entry->name = name;
        write(entries);
    });
}

QCoro::Task<void> RecentStore::removeAll(QStringList ids) {
    return queue().run([ids = std::move(ids)] {
        Entries entries = read();
        entries.list.removeIf(
            [&](const RecentEntry& entry) { return ids.contains(entry.assetId); });
        write(entries);
    });
}

void RecentStore::stageCarry(PreferenceBatch& batch, const QHash<QString, QString>& moves) {
    Entries entries = read();
    for (RecentEntry& entry : entries.list) {
        entry.assetId = moves.value(entry.assetId, entry.assetId);
    }
    // An older entry already under a new id (a file that was there once) gives way.
    QSet<QString> seen;
    // Runs from front to back, so the more recent entry survives. With a moved to b, the list a, b
    // becomes b, b, and the first one stays with the name and position it had as a.
    entries.list.removeIf([&](const RecentEntry& entry) {
        const bool duplicate = seen.contains(entry.assetId);
        seen.insert(entry.assetId);
        return duplicate;
    });
    stage(batch, entries);
}

QCoro::Task<void> RecentStore::remove(QString id) {
    // Shares removeAll's behaviour, including the write when no entry matches.
    return removeAll(QStringList{std::move(id)});
}
