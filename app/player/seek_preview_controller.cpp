/*
 * Serves seek positions from a small frame cache and fetches what is absent. request() either
 * shows a cached frame or leaves its bucket in m_waitingBucket, which drain() empties one fetch at
 * a time. m_cache holds the frames in order of use and m_index holds iterators into it, so the two
 * must change together.
 */
#include "app/player/seek_preview_controller.h"

#include "app/async/detach.h"
#include "app/player/frame_service.h"

#include <cmath>

SeekPreviewController::SeekPreviewController(QObject* parent)
    : SeekPreviewController(&FrameService::frameAt, &FrameService::release, parent) {}

SeekPreviewController::SeekPreviewController(FrameSource source, ReleaseSink release,
                                             QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_release(std::move(release)) {}

SeekPreviewController::~SeekPreviewController() = default;

QList<qint64> SeekPreviewController::cachedBuckets() const {
    QList<qint64> buckets;
    for (const auto& entry : m_cache) {
        buckets.append(entry.first);
    }
    return buckets;
}

void SeekPreviewController::setMedia(std::optional<QString> path,
                                     std::chrono::milliseconds duration) {
    m_path = std::move(path);
    m_cache.clear();
    m_index.clear();
    m_waitingBucket.reset();
    show(std::nullopt);
    // A video of 600000 ms gives a step of 4000 ms; one of 60000 ms gives 400, raised to 1000. The
    // minimum also keeps the division in request() from dividing by zero when the duration is 0.
    const auto rounded =
        static_cast<qint64>(std::llround(static_cast<double>(duration.count()) / kBucketsPerVideo));
    m_step = std::max(std::chrono::milliseconds(rounded), kMinimumStep);
}

void SeekPreviewController::request(qint64 positionMs) {
    if (!m_path || m_disposed) {
        return;
    }
    // With a step of 4000 ms, position 9500 falls in bucket 2, whose frame is fetched at 8000 ms.
    const qint64 bucket = positionMs / m_step.count();
    if (const auto found = m_index.find(bucket); found != m_index.end()) {
        // Splicing moves the node without invalidating its iterator, so the m_index entry stays
        // valid.
        m_cache.splice(m_cache.end(), m_cache, found->second);
        m_waitingBucket.reset();
        show(found->second->second);
        return;
    }
    m_waitingBucket = bucket;
    if (!m_draining) {
        async::detach(drain(), QStringLiteral("seek preview frames"));
    }
}

void SeekPreviewController::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    if (m_release) {
        async::detach(m_release(), QStringLiteral("seek preview release"));
    }
    disconnect(this, &SeekPreviewController::frameChanged, nullptr, nullptr);
}

QCoro::Task<void> SeekPreviewController::drain() {
    const async::AliveToken alive = m_alive.token();
    m_draining = true;
    while (!m_disposed) {
        if (!m_waitingBucket || !m_path) {
            break;
        }
        const qint64 bucket = *m_waitingBucket;
        // Cleared before the await, so a value found afterwards is a newer request.
        m_waitingBucket.reset();
        const QString path = *m_path;
        const std::optional<QByteArray> frame =
            co_await m_source(path, std::chrono::milliseconds(bucket * m_step.count()));
        if (!alive.alive() || m_disposed) {
            co_return;
        }
        // setMedia() may have changed the path during the fetch; such a frame is dropped and the
        // loop looks for a waiting bucket.
        if (m_path != path || !frame) {
            continue;
        }
        store(bucket, *frame);
        if (!m_waitingBucket) {
            show(*frame);
        }
    }
    m_draining = false;
}

void SeekPreviewController::store(qint64 bucket, const QByteArray& frame) {
    // A bucket requested again during its own fetch is fetched and stored twice; the old node goes
    // first to avoid a duplicate.
    if (const auto found = m_index.find(bucket); found != m_index.end()) {
        m_cache.erase(found->second);
        m_index.erase(found);
    }
    m_cache.emplace_back(bucket, frame);
    m_index[bucket] = std::prev(m_cache.end());
    while (static_cast<int>(m_cache.size()) > kFrames) {
        // The index entry is removed first because its key is read from the front node.
        m_index.erase(m_cache.front().first);
        m_cache.pop_front();
    }
}

void SeekPreviewController::show(std::optional<QByteArray> frame) {
    if (m_frame == frame) {
        return;
    }
    m_frame = std::move(frame);
    Q_EMIT frameChanged();
}
