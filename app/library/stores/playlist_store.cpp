/*
 * Keeps an ordered list of playlists as one JSON array under a preference key and rewrites the
 * whole array for a change. Each queued change reads, modifies and commits inside one step of
 * m_queue, so two changes of an instance never start from the same stored text. Simple edits go
 * through read and write; creating a playlist and adding items go through a Draft, which also lets
 * callers stage several changes into a batch of their own. A draft goes from stored text to
 * decoded lists on first use, then to encoded text. Damage found while decoding travels with the
 * lists to the write.
 */
#include "app/library/stores/playlist_store.h"

#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/store_clock.h"

using Json = nlohmann::ordered_json;

PlaylistStore::PlaylistStore(QString key) : m_key(std::move(key)) {}

// The constructor is private and copying is deleted, so each key is served by one function-local
// static and therefore by one queue; a second instance for the same key would have a queue that
// knows nothing of the first.
PlaylistStore& PlaylistStore::videos() {
    static PlaylistStore store(PreferenceKeys::videoPlaylists);
    return store;
}

PlaylistStore& PlaylistStore::music() {
    static PlaylistStore store(PreferenceKeys::musicPlaylists);
    return store;
}

// Starts from the damage the JSON read reported and adds to it: fromJson can set the flag, and a
// rejected element sets it as well. Rejected elements are absent from the result, so the next
// write drops them from the key.
PlaylistStore::Lists PlaylistStore::listsOf(StoredValue::JsonRead stored) {
    Lists lists{{}, stored.damaged};
    lists.playlists.reserve(static_cast<qsizetype>(stored.value.size()));
    for (const Json& element : stored.value) {
        if (auto playlist = Playlist::fromJson(element, &lists.damaged)) {
            lists.playlists.append(std::move(*playlist));
        } else {
            lists.damaged = true;
        }
    }
    return lists;
}

PlaylistStore::Lists PlaylistStore::read() const {
    return listsOf(StoredValue::readJson(m_key, StoredValue::Kind::Array));
}

void PlaylistStore::write(const Lists& lists) const {
    PreferenceBatch batch;
    Draft draft;
    // Marked open so that stageWrite encodes the lists given here; otherwise open() would decode
    // the empty m_stored over them. The indexes stay empty, as nothing on this path looks them up.
    draft.m_open = true;
    draft.m_lists = lists;
    stageWrite(batch, draft);
    batch.commit();
}

void PlaylistStore::Draft::open() {
    // Decodes once only: a second decode would throw away what was staged so far.
    if (m_open) {
        return;
    }
    m_open = true;
    m_lists = listsOf(StoredValue::decodeJson(m_stored, StoredValue::Kind::Array));
    m_stored.reset();
    const QList<Playlist>& playlists = m_lists.playlists;
    m_positions.reserve(playlists.size());
    for (qsizetype i = 0; i < playlists.size(); ++i) {
        // The first playlist of an id is the one every change of the store edits.
        if (!m_positions.contains(playlists[i].id)) {
            m_positions.insert(playlists[i].id, i);
        }
        // Here insert overwrites, so the last playlist of a name wins, while the id index keeps
        // the first. With ids 1 and 2 both named "Mix", idNamed("Mix") answers 2.
        m_named.insert(playlists[i].name, playlists[i].id);
    }
}

// Answers -1 for an unknown id. The indexed positions stay valid because staging appends playlists
// but never removes or reorders them.
qsizetype PlaylistStore::Draft::positionOf(const QString& id) {
    open();
    return m_positions.value(id, -1);
}

std::optional<QString> PlaylistStore::Draft::idNamed(const QString& name) {
    open();
    const auto found = m_named.constFind(name);
    return found == m_named.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

void PlaylistStore::Draft::finish() {
    open();
    Json array = Json::array();
    for (const Playlist& playlist : m_lists.playlists) {
        array.push_back(playlist.toJson());
    }
    m_encoded = StoredValue::encode(array);
    // The item sets are only a cache of the staging (rebuilt when a stage call adds again): freed
    // here, a large draft's sets never cost the UI thread their release.
    m_itemsAdded = {};
}

PlaylistStore::Draft PlaylistStore::beginDraft() const {
    Draft draft;
    draft.m_stored = Preferences::instance().get(m_key);
    draft.m_nextId = StoreClock::nowUs();
    return draft;
}

void PlaylistStore::stageWrite(PreferenceBatch& batch, Draft& draft) const {
    // Stage calls that change the draft reset m_encoded, so text left by finish() is used only
    // while it still matches the lists.
    if (!draft.m_encoded) {
        draft.finish();
    }
    batch.keepAsideIf(draft.m_lists.damaged, m_key);
    batch.set(m_key, *draft.m_encoded);
}

void PlaylistStore::stageCarry(Draft& draft, const QHash<QString, QString>& moves) const {
    draft.open();
    draft.m_encoded.reset();
    // The cached sets hold the old ids; stageAddVideos rebuilds them from the carried items.
    draft.m_itemsAdded = {};
    for (Playlist& playlist : draft.m_lists.playlists) {
        for (QString& item : playlist.items) {
            // One lookup per item, so moves are not chained: with a -> b and b -> c, an item a
            // becomes b and stays there.
            item = moves.value(item, item);
        }
    }
}

Playlist PlaylistStore::stageCreate(Draft& draft, QString name) const {
    draft.open();
    draft.m_encoded.reset();
    // Ids rise from the clock read at beginDraft, so a run of creations never searches back
    // through the ones before it.
    qint64 micros = draft.m_nextId;
    // With 1000 and 1001 taken and m_nextId at 1000, the new id is 1002 and m_nextId becomes 1003.
    while (draft.m_positions.contains(QString::number(micros))) {
        ++micros;
    }
    draft.m_nextId = micros + 1;
    Playlist created;
    created.id = QString::number(micros);
    created.name = std::move(name);
    // The size is taken before the append, which makes it the index the new playlist is about to
    // get.
    draft.m_positions.insert(created.id, draft.m_lists.playlists.size());
    draft.m_lists.playlists.append(created);
    return created;
}

int PlaylistStore::stageAddVideos(Draft& draft, const QString& id,
                                  const QStringList& itemIds) const {
    const qsizetype position = draft.positionOf(id);
    if (position < 0) {
        return 0;
    }
    // Reset only after the id was found: an unknown playlist changes nothing and leaves finished
    // text usable.
    draft.m_encoded.reset();
    QStringList& items = draft.m_lists.playlists[position].items;
    auto present = draft.m_itemsAdded.find(position);
    if (present == draft.m_itemsAdded.end()) {
        present = draft.m_itemsAdded.insert(position, QSet<QString>(items.cbegin(), items.cend()));
    }
    int added = 0;
    for (const QString& item : itemIds) {
        // The set grows along with the list, so repeats within itemIds are caught too: adding x,
        // y, x to a playlist holding y appends x once and answers 1.
        if (!present->contains(item)) {
            present->insert(item);
            items.append(item);
            ++added;
        }
    }
    return added;
}

// Does not enter the queue itself; its callers run it inside m_queue.run so that no other change
// falls between the read and the write.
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
    // The loop's reference to a member of the temporary keeps the whole result of read() alive,
    // and as it belongs to this call alone, the match can be moved out.
    for (Playlist& playlist : read().playlists) {
        if (playlist.id == id) {
            return std::move(playlist);
        }
    }
    return std::nullopt;
}

QCoro::Task<Playlist> PlaylistStore::create(QString name) {
    // The step may run after this call has returned, so it owns its arguments instead of referring
    // to them.
    return m_queue.run([this, name = std::move(name)] {
        Draft draft = beginDraft();
        Playlist created = stageCreate(draft, name);
        PreferenceBatch batch;
        stageWrite(batch, draft);
        batch.commit();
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
        // Ends an unknown playlist without a write. The count alone could not tell it from a
        // playlist that already holds all the items, which also yields 0 but is written.
        if (draft.positionOf(id) < 0) {
            return 0;
        }
        const int added = stageAddVideos(draft, id, itemIds);
        PreferenceBatch batch;
        stageWrite(batch, draft);
        batch.commit();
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
        const QSet<QString> removed(itemIds.cbegin(), itemIds.cend());
        Lists lists = read();
        for (Playlist& playlist : lists.playlists) {
            playlist.items.removeIf([&](const QString& item) { return removed.contains(item); });
        }
        write(lists);
    });
}
