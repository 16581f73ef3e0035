#pragma once

// The thumbnail image requests waiting for ThumbnailCache, settled on the UI thread. A picture
// already cached answers at once; otherwise the request waits in a stack and at most
// kMaxInFlight cache loads run at a time, newest request first, so a fast scroll asks only for
// the tiles it stops at: requests whose tile left the screen before their turn are dropped
// without asking the source. Rows remember their asset here while they are shown, so a request,
// which carries only the key, finds the asset to load.
//
// Owns: the waiting jobs and the key → asset registry (weak references, pruned as it grows). One
// instance for the process; lives on the UI thread, and post() may be called from any thread.

#include "app/library/thumbnails/thumbnail_job.h"
#include "app/models/media_asset.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class ThumbnailRequests : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxInFlight = 6;

    static ThumbnailRequests& instance();

    // Hands a job to the UI thread. Any thread.
    void post(std::shared_ptr<ThumbnailJob> job);

    // Settles the job: from the cache, else by a cache load of its key's asset (none when the
    // key has no remembered asset). UI thread.
    void settle(std::shared_ptr<ThumbnailJob> job);

    int waiting() const { return static_cast<int>(m_waiting.size()); }
    int inFlight() const { return m_inFlight; }

    // Remembers the asset under its cache key; the asset of a key while it lives, or null. UI
    // thread.
    void remember(const MediaAssetPtr& asset);
    MediaAssetPtr assetFor(const QString& key) const;

    // Replaces the finder of a key's asset (tests); an empty function restores assetFor.
    void setAssetFinderForTesting(std::function<MediaAssetPtr(const QString&)> finder);

private:
    ThumbnailRequests();
    void pump();

    std::vector<std::shared_ptr<ThumbnailJob>> m_waiting;
    int m_inFlight = 0;
    std::function<MediaAssetPtr(const QString&)> m_finder;
    QHash<QString, std::weak_ptr<const MediaAsset>> m_assets;
    // Expired entries are dropped whenever the registry has doubled since the last pruning.
    qsizetype m_pruneAt = 1024;
};
