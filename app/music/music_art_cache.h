#pragma once

// The covers of songs, albums, artists and playlists: per song id and art size ("id@size") the
// art bytes, or nothing for a song without art, at most 240 entries, the oldest stored dropped
// first (looking one up does not refresh it). At most one load per key runs; every request of
// that key waits for it. Loads go to the host's thumbnail job, which has two workers and no
// cancellation, so requests wait in a stack: at most kMaxInFlight loads run, the newest request
// first, and a key whose every request was cancelled (its rows left the screen while a list
// flung) is dropped without a load. forget() drops every size of a song and raises the revision,
// which makes every cover look its art up again.
//
// Owns: the art, the waiting requests and the keys loading. One instance for the run; UI thread.

#include "app/music/music_art_job.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MusicArtCache : public QObject {
    Q_OBJECT

public:
    using Loader = std::function<QCoro::Task<std::optional<QByteArray>>(QString id, int size)>;

    static constexpr int kMaxEntries = 240;
    static constexpr int kMaxInFlight = 2;

    static MusicArtCache& instance();

    // Whether the key has an entry, with art or without; its art, or none.
    bool has(const QString& key) const { return m_art.contains(key); }
    std::optional<QByteArray> peek(const QString& key) const { return m_art.value(key); }
    int size() const { return int(m_art.size()); }
    int revision() const { return m_revision; }
    // Loads running, and keys waiting for their turn (tests).
    int inFlight() const { return int(m_loading.size()); }
    int waitingKeys() const { return int(m_stack.size()); }

    // Answers the job from the cache at once, else when its key's load ends.
    void request(std::shared_ptr<MusicArtJob> job);
    // Drops every size of the song and raises the revision.
    void forget(const QString& songId);

    // Replaces the load (LibraryService::albumArt) and empties the cache (tests); an empty
    // function restores the load.
    void setLoaderForTesting(Loader loader);

Q_SIGNALS:
    void revisionChanged();

private:
    MusicArtCache() = default;
    void pump();
    QCoro::Task<void> load(QString key, QString id, int size);
    void store(const QString& key, std::optional<QByteArray> art);

    QHash<QString, std::optional<QByteArray>> m_art;
    QList<QString> m_order;
    QHash<QString, std::vector<std::shared_ptr<MusicArtJob>>> m_waiters;
    // Keys waiting for a load, the newest last.
    QList<QString> m_stack;
    QSet<QString> m_loading;
    int m_revision = 0;
    Loader m_loader;
};
