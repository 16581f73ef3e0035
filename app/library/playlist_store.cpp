/*
 * Keeps playlists as one JSON array under a preference key; a change reads the whole array, edits
 * it in memory and writes it back whole. The queued methods do this inside m_queue, so one
 * change's read and write cannot mix with another's. The draft calls bypass the queue and
 * therefore must run from beginDraft() to the batch's commit without a wait. The damaged flag
 * travels with the lists from read() to stageWrite(), so that a stored value that was not fully
 * understood is not simply overwritten.
 */
#include "app/library/playlist_store.h"

#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/store_clock.h"

#include <QSet>

#include <algorithm>

using Json = nlohmann::ordered_json;

PlaylistStore::PlaylistStore(QString key) : m_key(std::move(key)) {}

PlaylistStore& PlaylistStore::videos() {
    static PlaylistStore store(PreferenceKeys::videoPlaylists);
    return store;
}

PlaylistStore& PlaylistStore::music() {
    static PlaylistStore store(PreferenceKeys::musicPlaylists);
    return store;
}

// The flag starts with the result of the JSON read and is raised further by a skipped element or a
// lossy playlist; the readable playlists are returned all the same.
PlaylistStore::Lists PlaylistStore::read() const {
    StoredValue::JsonRead stored = StoredValue::readJson(m_key, StoredValue::Kind::Array);
    Lists lists{{}, stored.damaged};
    for (const Json& element : stored.value) {
        if (auto playlist = Playlist::fromJson(element, &lists.damaged)) {
            lists.playlists.append(std::move(*playlist));
        } else {
            lists.damaged = true;
        }
    }
    return lists;
}

// Wraps the lists in a draft so that direct and staged changes share one way of encoding and of
// keeping damaged data.
void PlaylistStore::write(const Lists& lists) const {
    PreferenceBatch batch;
    Draft draft;
    draft.m_lists = lists;
    stageWrite(batch, draft);
    batch.commit();
}

PlaylistStore::Draft PlaylistStore::beginDraft() const {
    Draft draft;
    draft.m_lists = read();
    return draft;
}

void PlaylistStore::stageWrite(PreferenceBatch& batch, const Draft& draft) const {
    Json array = Json::array();
    for (const Playlist& playlist : draft.m_lists.playlists) {
        array.push_back(playlist.toJson());
    }
    // Whatever read() had to skip is absent from the new array, so the set below would lose it;
    // the flag has the batch keep the old value aside.
    batch.keepAsideIf(draft.m_lists.damaged, m_key);
    batch.set(m_key, StoredValue::encode(array));
}

// Ids are compared with those in the draft, including ones staged just before, so two creations in
// the same microsecond still differ. With 1000 and 1001 taken and the clock at 1000, the new id is
// 1002.
Playlist PlaylistStore::stageCreate(Draft& draft, QString name) const {
    QSet<QString> taken;
    for (const Playlist& playlist : draft.m_lists.playlists) {
        taken.insert(playlist.id);
    }
    qint64 micros = StoreClock::nowUs();
    while (taken.contains(QString::number(micros))) {
        ++micros;
    }
    Playlist created;
    created.id = QString::number(micros);
    created.name = std::move(name);
    draft.m_lists.playlists.append(created);
    return created;
}

// Adding b, c, c to a playlist of a, b gives a, b, c and returns 1. Only the new ids are checked;
// repeats already in the playlist stay. The change lives in the draft until stageWrite() and a
// commit.
int PlaylistStore::stageAddVideos(Draft& draft, const QString& id,
                                  const QStringList& itemIds) const {
    for (Playlist& playlist : draft.m_lists.playlists) {
        if (playlist.id != id) {
            continue;
        }
        int added = 0;
        QSet<QString> present(playlist.items.cbegin(), playlist.items.cend());
        QStringList items = playlist.items;
        for (const QString& item : itemIds) {
            if (!present.contains(item)) {
                present.insert(item);
                items.append(item);
                ++added;
            }
        }
        playlist = playlist.copyWith({}, items);
        return added;
    }
    return 0;
}

// Does no queueing itself, so it has to be called from within m_queue. The whole set of lists is
// written, not just the changed playlist.
template <class Change> bool PlaylistStore::edit(const QString& id, Change change) const {
    Lists lists = read();
    for (Playlist& playlist : lists.playlists) {
        if (playlist.id == id) {
            playlist = change(playlist);
            write(lists);
            return true;
        }
    }
    return false;
}

QList<Playlist> PlaylistStore::all() const {
    return read().playlists;
}

std::optional<Playlist> PlaylistStore::byId(const QString& id) const {
    // The temporary returned by read() lives as long as the loop, and as it is a private copy the
    // match can be moved out of it.
    for (Playlist& playlist : read().playlists) {
        if (playlist.id == id) {
            return std::move(playlist);
        }
    }
    return std::nullopt;
}

// The queue may run the work later, so the lambda owns its arguments. Capturing `this` relies on
// the stores being function-local statics that are not destroyed while the app runs.
QCoro::Task<Playlist> PlaylistStore::create(QString name) {
    return m_queue.run([this, name = std::move(name)] {
        Draft draft = beginDraft();
        Playlist created = stageCreate(draft, name);
        write(draft.m_lists);
        return created;
    });
}

QCoro::Task<void> PlaylistStore::remove(QString id) {
    return m_queue.run([this, id = std::move(id)] {
        Lists lists = read();
        lists.playlists.removeIf([&](const Playlist& playlist) { return playlist.id == id; });
        write(lists);
    });
}

// The result of edit() is ignored, so an unknown id ends quietly without a write.
QCoro::Task<void> PlaylistStore::rename(QString id, QString name) {
    return m_queue.run([this, id = std::move(id), name = std::move(name)] {
        edit(id, [&](const Playlist& playlist) { return playlist.copyWith(name); });
    });
}

QCoro::Task<void> PlaylistStore::setOrder(QString id, QStringList itemIds) {
    return m_queue.run([this, id = std::move(id), itemIds = std::move(itemIds)] {
        edit(id, [&](const Playlist& playlist) { return playlist.copyWith({}, itemIds); });
    });
}

QCoro::Task<int> PlaylistStore::addVideos(QString id, QStringList itemIds) {
    return m_queue.run([this, id = std::move(id), itemIds = std::move(itemIds)] {
        Draft draft = beginDraft();
        // stageAddVideos() returns 0 both for an unknown playlist and for one that already has all
        // the ids. Checking first means an unknown id causes no write, while the second case still
        // writes.
        const bool found =
            std::any_of(draft.m_lists.playlists.cbegin(), draft.m_lists.playlists.cend(),
                        [&](const Playlist& playlist) { return playlist.id == id; });
        if (!found) {
            return 0;
        }
        const int added = stageAddVideos(draft, id, itemIds);
        write(draft.m_lists);
        return added;
    });
}

QCoro::Task<void> PlaylistStore::removeVideo(QString id, QString itemId) {
    return m_queue.run([this, id = std::move(id), itemId = std::move(itemId)] {
        edit(id, [&](const Playlist& playlist) {
            QStringList items = playlist.items;
            items.removeAll(itemId);
            return playlist.copyWith({}, items);
        });
    });
}

QCoro::Task<void> PlaylistStore::removeFromAll(QStringList itemIds) {
    return m_queue.run([this, itemIds = std::move(itemIds)] {
        // A set makes each membership test a hash lookup, which matters when many items are
        // checked across all playlists.
        const QSet<QString> removed(itemIds.cbegin(), itemIds.cend());
        Lists lists = read();
        for (Playlist& playlist : lists.playlists) {
            playlist.items.removeIf([&](const QString& item) { return removed.contains(item); });
        }
        write(lists);
    });
}
