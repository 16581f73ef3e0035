#pragma once

// A list of playlists under one key, in the order they were created. Two instances: `videos`
// ("playlists_v1") and `music` ("music_playlists_v1"), each with its own serial queue, so video
// and music edits never wait for each other. UI thread. Reads are not queued; changes re-read
// the key inside the queue and fail with PreferenceWriteError when the preferences store refuses
// the write.

#include "app/async/serial_queue.h"
#include "app/library/playlist.h"

#include <qcoro/qcorotask.h>

#include <QList>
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
    // Several changes staged together: the lists read once by beginDraft, changed in memory by the
    // stage calls and put into the caller's batch by stageWrite. Synchronous from beginDraft to
    // the batch's commit, so no queued change of the store can come in between.
    class Draft {
        friend class PlaylistStore;
        Lists m_lists;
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
    void stageWrite(PreferenceBatch& batch, const Draft& draft) const;

    // Removes every occurrence of the item.
    QCoro::Task<void> removeVideo(QString id, QString itemId);
    // Removes the items from every playlist and writes (also when nothing changed).
    QCoro::Task<void> removeFromAll(QStringList itemIds);

private:
    explicit PlaylistStore(QString key);

    Lists read() const;
    void write(const Lists& lists) const;
    // Replaces the first playlist with that id by change(playlist) and writes; writes nothing and
    // answers false when there is none.
    template <class Change> bool edit(const QString& id, Change change) const;

    QString m_key;
    async::SerialQueue m_queue;
};
