#pragma once

// The probe cache of the desktop scan: what the host's "probe" said about each file, keyed by
// the file's exact path and kept with the size and modification time it was probed at, in
// memory and in a JSON file ("media_details_v1.json" in the application-support folder).
//
// Owns: the in-memory entries, the queue of file writes. Lives on the UI thread; reading and
// decoding the file, matching a scan against the entries and encoding and writing the file run
// on background workers that get their inputs as copies (Qt's implicitly shared containers, so
// a copy costs nothing until the UI thread changes the original) and hand their results back.
//
// The file is written atomically (QSaveFile: a temporary file renamed over the old one), so a
// crash or a full disk leaves the previous file intact. A file that does not decode is renamed
// aside ("<name>.damaged-<time>") and kept; the cache starts empty and is rebuilt.
//
// Thread: UI thread only. Destroying it while a details() call or a save is running is allowed;
// the running work then finishes without touching it.

#include "app/library/scan/found_file.h"
#include "app/library/scan/probe_cache_entry.h"
#include "app/library/scan/probe_details.h"

#include "app/async/alive_guard.h"
#include "app/async/serial_queue.h"
#include "app/async/shared_result.h"

#include "engine/encodable_value.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ProbeCache {
public:
    // At most this many paths per "probe" call.
    static constexpr qsizetype kBatchSize = 64;

    using Entries = ProbeCacheEntries;

    // Asks the host about some paths; returns its answer (a list with one entry per path, each a
    // map of probe keys or null) or throws when the call failed.
    using Prober = std::function<QCoro::Task<engine::EncodableValue>(QStringList paths)>;

    // `file`: the cache file; an empty path keeps the cache in memory only.
    explicit ProbeCache(QString file);
    ProbeCache(const ProbeCache&) = delete;
    ProbeCache& operator=(const ProbeCache&) = delete;

    const QString& file() const { return file_; }

    // Reads the file once (later calls, also concurrent ones, share that first read). Never
    // fails: a missing, unreadable or damaged file gives an empty cache.
    QCoro::Task<void> load();

    // The details of every found file: from the cache when its entry matches the file's size and
    // modification time, otherwise from the host, asked in batches of kBatchSize paths, one call
    // at a time. An answer for a file (its map, or null meaning "nothing known") is cached; a
    // call that fails or answers no list, and the tail of an answer shorter than its batch, give
    // those files empty details without caching anything, so they are asked again next time.
    //
    // When something was asked and cached: entries of files that are gone are removed (those in
    // a directory holding one of the found files, not among them, and with an extension in
    // `pruneExtensions`; nothing is removed when it is nullopt), and the file is saved.
    QCoro::Task<QHash<QString, ProbeDetails>> details(QList<FoundFile> found, Prober prober,
                                                      std::optional<QSet<QString>> pruneExtensions);

    // Waits until every save asked for so far has been written.
    QCoro::Task<void> flush();

    bool isLoaded() const { return loaded_; }
    const Entries& entries() const { return entries_; }
    // How many times the file was written (successfully) by this object.
    int saveCount() const { return saveCount_; }
    // Where the last damaged file was put aside; empty when none was.
    const QString& damagedCopy() const { return damagedCopy_; }

    // The details of one file's probe answer: the entries of a map (keys that are not texts
    // become texts; byte values, which the file cannot hold, are left out), else empty.
    static ProbeDetails detailsFrom(const engine::EncodableValue& answer);

private:
    QCoro::Task<void> save();

    QString file_;
    Entries entries_;
    bool loaded_ = false;
    int saveCount_ = 0;
    QString damagedCopy_;
    async::SharedResult<void> loading_;
    async::SerialQueue saves_;
    async::AliveGuard alive_;
};
