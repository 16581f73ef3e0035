/*
 * Remembers playback positions per song id in a list that is filled from the preferences at first
 * use and written back whole on a change. The lookup and both edits go through _load, and the
 * edits end in _save. A member's place in the list is its age, so edits must keep the oldest at
 * the front.
 */
#include "app/music/music_resume_store.h"

#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

#include <QList>

#include <optional>
#include <utility>

using Json = nlohmann::ordered_json;

namespace {

struct Positions {
    // Oldest first.
    QList<std::pair<QString, qint64>> members;
    // The stored value could not be read in full and has not been replaced yet.
    bool damaged = false;
};

// An unset optional means not read yet, which differs from a map that was read and is empty.
std::optional<Positions>& memory() {
    static std::optional<Positions> positions;
    return positions;
}

Positions& _load() {
    std::optional<Positions>& positions = memory();
    if (positions) {
        return *positions;
    }
    positions.emplace();
    const StoredValue::JsonRead stored =
        StoredValue::readJson(PreferenceKeys::longSongPositions, StoredValue::Kind::Object);
    positions->damaged = stored.damaged;
    for (auto it = stored.value.begin(); it != stored.value.end(); ++it) {
        if (const std::optional<qint64> ms = StoredValue::asInteger(it.value())) {
            positions->members.append({QString::fromStdString(it.key()), *ms});
        } else {
            // A member without an integer is dropped from memory, and the flag makes the next
            // write keep the original text.
            positions->damaged = true;
        }
    }
    return *positions;
}

void _save(Positions& positions) {
    Json object = Json::object();
    for (const auto& [id, ms] : positions.members) {
        object[id.toStdString()] = ms;
    }
    PreferenceBatch batch;
    batch.keepAsideIf(positions.damaged, PreferenceKeys::longSongPositions);
    batch.set(PreferenceKeys::longSongPositions, StoredValue::encode(object));
    batch.commit();
    // Cleared after the commit, so a commit that throws leaves the flag set and the next write
    // keeps the old value aside again.
    positions.damaged = false;
}

// Removes the id; true when it was there.
bool removeId(Positions& positions, const QString& id) {
    return positions.members.removeIf([&](const auto& member) { return member.first == id; }) > 0;
}

} // namespace

std::chrono::milliseconds MusicResumeStore::positionOf(const QString& id) {
    for (const auto& [member, ms] : std::as_const(_load().members)) {
        if (member == id) {
            return std::chrono::milliseconds(ms);
        }
    }
    return std::chrono::milliseconds(0);
}

void MusicResumeStore::note(const QString& id, std::chrono::microseconds position,
                            std::chrono::microseconds duration) {
    Positions& positions = _load();
    // Removing first leaves one member per id and lets the append below make it the newest.
    const bool removed = removeId(positions, id);
    // duration - kEdge is formed only where it cannot overflow.
    const bool inside = position >= kEdge && duration >= kEdge && position <= duration - kEdge;
    // With a duration of 200 s, positions from 30 s to 170 s are kept. A song shorter than 60 s
    // has no such range.
    if (!inside) {
        if (removed) {
            _save(positions);
        }
        return;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(position);
    positions.members.append({id, static_cast<qint64>(ms.count())});
    while (positions.members.size() > kCapacity) {
        positions.members.removeFirst();
    }
    _save(positions);
}

void MusicResumeStore::removeAll(const QSet<QString>& ids) {
    Positions& positions = _load();
    positions.members.removeIf([&](const auto& member) { return ids.contains(member.first); });
    _save(positions);
}

void MusicResumeStore::resetForTesting() {
    memory().reset();
}
