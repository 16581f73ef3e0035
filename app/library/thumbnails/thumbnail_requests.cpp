/*
 * Answers thumbnail jobs from the cache or through a limited number of loads. post moves a job to
 * this object's thread, settle answers it at once or leaves it waiting, and pump starts waiting
 * jobs while slots are free. Each finished load frees its slot and pumps again. The waiting list,
 * the counter and the registry have no lock, so everything except post belongs on that thread.
 */
#include "app/library/thumbnails/thumbnail_requests.h"

#include "app/async/detach.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_response.h"

#include <QCoreApplication>
#include <QThread>

namespace {
// Parameters are taken by value because the coroutine outlives its caller's arguments. done gives
// the slot back, which relies on load reporting a failing source as no picture and not as an
// exception.
QCoro::Task<void> loadInto(std::shared_ptr<ThumbnailJob> job, MediaAssetPtr asset,
                           std::function<void()> done) {
    auto loading = ThumbnailCache::load(std::move(asset));
    ThumbnailCache::Picture picture = co_await loading;
    ThumbnailResponse::answer(*job, std::move(picture));
    done();
}
} // namespace

ThumbnailRequests::ThumbnailRequests() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The first use may come from another thread; queued calls run on the thread the object
        // lives in.
        moveToThread(app->thread());
    }
}

ThumbnailRequests& ThumbnailRequests::instance() {
    static ThumbnailRequests* requests = new ThumbnailRequests();
    return *requests;
}

void ThumbnailRequests::post(std::shared_ptr<ThumbnailJob> job) {
    QMetaObject::invokeMethod(
        this, [this, job = std::move(job)]() mutable { settle(std::move(job)); },
        Qt::QueuedConnection);
}

void ThumbnailRequests::settle(std::shared_ptr<ThumbnailJob> job) {
    if (job->cancelled.load()) {
        return;
    }
    if (ThumbnailCache::Picture cached = ThumbnailCache::peek(job->key)) {
        ThumbnailResponse::answer(*job, std::move(cached));
        return;
    }
    // pump skips cancelled jobs anyway; this sweep keeps them from piling up while all slots are
    // busy.
    if (m_waiting.size() >= 256) {
        std::erase_if(m_waiting, [](const auto& waiting) { return waiting->cancelled.load(); });
    }
    m_waiting.push_back(std::move(job));
    pump();
}

void ThumbnailRequests::remember(const MediaAssetPtr& asset) {
    if (!asset) {
        return;
    }
    m_assets.insert(ThumbnailCache::keyFor(*asset), asset);
    if (m_assets.size() >= m_pruneAt) {
        m_assets.removeIf([](const auto& entry) { return entry.value().expired(); });
        m_pruneAt = std::max<qsizetype>(1024, m_assets.size() * 2);
    }
}

MediaAssetPtr ThumbnailRequests::assetFor(const QString& key) const {
    return m_assets.value(key).lock();
}

void ThumbnailRequests::setAssetFinderForTesting(
    std::function<MediaAssetPtr(const QString&)> finder) {
    m_finder = std::move(finder);
}

void ThumbnailRequests::pump() {
    while (m_inFlight < kMaxInFlight && !m_waiting.empty()) {
        // The newest request goes first, so older ones wait longer while the list keeps growing.
        std::shared_ptr<ThumbnailJob> job = std::move(m_waiting.back());
        m_waiting.pop_back();
        if (job->cancelled.load()) {
            continue;
        }
        MediaAssetPtr asset = m_finder ? m_finder(job->key) : assetFor(job->key);
        if (!asset) {
            ThumbnailResponse::answer(*job, std::nullopt);
            continue;
        }
        // Counted before the load starts, since a load that finishes at once runs the callback,
        // and pump again, inside this statement.
        ++m_inFlight;
        async::detach(loadInto(std::move(job), std::move(asset),
                               [this] {
                                   --m_inFlight;
                                   pump();
                               }),
                      QStringLiteral("thumbnail request"));
    }
}
