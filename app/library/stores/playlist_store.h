#pragma once

// A list of playlists under one key, in the order they were created. Two instances: `videos`
// ("playlists_v1") and `music` ("music_playlists_v1"), each with its own serial queue, so video
// and music edits never wait for each other. UI thread. Reads are not queued; changes re-read
// the key inside the queue and fail with PreferenceWriteError when the preferences store refuses
// the write.

#include "app/async/serial_queue.h"
#include "app/library/playlist.h"
#include "app/platform/preferences.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class PreferenceBatch;

class PlaylistStore {
    struct Lists {
        QList<Playlist> playlists;
        bool damaged = false;
    };

public:
    // Several changes staged together: the lists as stored when beginDraft ran, changed in memory
    // by the stage calls and put into the caller's batch by stageWrite. No change of the store may
    // come in between: either nothing waits from beginDraft to the batch's commit, or all of it
    // is one step of runExclusive.
    //
    // beginDraft only takes the stored text; the first stage call decodes it. The stage calls,
    // idNamed and finish touch nothing but the draft, so a large draft can be staged on a worker
    // (one thread at a time). The draft indexes its playlists by id, by name and, once items are
    // added to one, by its items, so n stage calls cost time linear in n.
    class Draft {
    public:
        // The id of the playlist of that name among those read (the last one in stored order
        // when several share it); playlists staged since are not in this index.
        std::optional<QString> idNamed(const QString& name);
        // Encodes the lists now (on the worker), so stageWrite only hands the text to the batch.
        void finish();

    private:
        friend class PlaylistStore;
        void open();
        qsizetype positionOf(const QString& id);

        std::optional<PreferenceValue> m_stored; // until open() decodes it
        bool m_open = false;
        Lists m_lists;
        QHash<QString, qsizetype> m_positions;        // id -> its first playlist
        QHash<QString, QString> m_named;              // name -> id, as read
        QHash<qsizetype, QSet<QString>> m_itemsAdded; // position -> its items, once added to
        qint64 m_nextId = 0;                          // no new id is below it
        std::optional<QString> m_encoded;             // finish()'s text, while nothing changed
    };

    static PlaylistStore& videos();
    static PlaylistStore& music();

    PlaylistStore(const PlaylistStore&) = delete;
    PlaylistStore& operator=(const PlaylistStore&) = delete;

    const QString& key() const { return m_key; }

    // In stored order; elements without a text "id" are skipped.
    QList<Playlist> all() const;
    // The first playlist with that id.
    std::optional<Playlist> byId(const QString& id) const;

    // Appends an empty playlist whose id is the current microsecond, raised until unique.
    QCoro::Task<Playlist> create(QString name);
    // Removes every playlist with that id and writes (also when none matched).
    QCoro::Task<void> remove(QString id);
    // The name as given (not trimmed).
    QCoro::Task<void> rename(QString id, QString name);
    // Replaces the items by the given list.
    QCoro::Task<void> setOrder(QString id, QStringList itemIds);
    // Appends the ids not yet in the playlist, each once, in the order given; yields how many
    // were added (0 for an unknown playlist).
    QCoro::Task<int> addVideos(QString id, QStringList itemIds);
    Draft beginDraft() const;
    // The staged forms of create() and addVideos(), used by them too.
    Playlist stageCreate(Draft& draft, QString name) const;
    int stageAddVideos(Draft& draft, const QString& id, const QStringList& itemIds) const;
    void stageWrite(PreferenceBatch& batch, Draft& draft) const;
    // Gives every item that is a key of `moves` its new id (a moved or renamed file).
    void stageCarry(Draft& draft, const QHash<QString, QString>& moves) const;
    // Runs the step in the store's turn: no change of the store starts until the step (a plain
    // function or one returning a task) has finished, so it may wait between beginDraft and the
    // commit of its batch. The step must not await a change of this store.
    template <class Step> auto runExclusive(Step step) { return m_queue.run(std::move(step)); }

    // Removes every occurrence of the item.
    QCoro::Task<void> removeVideo(QString id, QString itemId);
    // Removes the items from every playlist and writes (also when nothing changed).
    QCoro::Task<void> removeFromAll(QStringList itemIds);

private:
    explicit PlaylistStore(QString key);

    Lists read() const;
    static Lists listsOf(StoredValue::JsonRead stored);
    void write(const Lists& lists) const;
    // Replaces the first playlist with that id by change(playlist) and writes; writes nothing and
    // answers false when there is none.
    template <class Change> bool edit(const QString& id, Change change) const;

    QString m_key;
    async::SerialQueue m_queue;
};
