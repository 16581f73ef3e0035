#include "app/music/music_art_response.h"

#include "app/music/music_art_cache.h"
#include "app/music/music_art_image_provider.h"

#include <QImage>
#include <QQuickTextureFactory>

MusicArtResponse::MusicArtResponse(std::shared_ptr<MusicArtJob> job) : m_job(std::move(job)) {
    {
        std::lock_guard lock(m_job->mutex);
        m_job->response = this;
    }
    // Posted from the reader's own event loop: by then the reader has connected to finished(),
    // so even an answer that comes at once is not lost. The cache lives on the UI thread.
    QMetaObject::invokeMethod(
        &MusicArtCache::instance(), [job = m_job] { MusicArtCache::instance().request(job); },
        Qt::QueuedConnection);
}

MusicArtResponse::~MusicArtResponse() {
    std::lock_guard lock(m_job->mutex);
    m_job->response = nullptr;
}

QQuickTextureFactory* MusicArtResponse::textureFactory() const {
    std::optional<QByteArray> art;
    {
        std::lock_guard lock(m_job->mutex);
        art = m_job->art;
    }
    QImage image;
    if (art) {
        image.loadFromData(*art);
    }
    if (image.isNull()) {
        return nullptr;
    }
    return QQuickTextureFactory::textureFactoryForImage(
        MusicArtImageProvider::rounded(image, m_job->corner));
}

void MusicArtResponse::cancel() {
    m_job->cancelled.store(true);
    // A cancelled response must still finish, or the reader never frees it; from the event
    // loop, not inside the reader's cancel.
    QMetaObject::invokeMethod(
        this, [job = m_job] { answer(*job, std::nullopt); }, Qt::QueuedConnection);
}

void MusicArtResponse::answer(MusicArtJob& job, std::optional<QByteArray> art) {
    std::lock_guard lock(job.mutex);
    if (job.answered) {
        return;
    }
    job.answered = true;
    job.art = std::move(art);
    if (job.response) {
        Q_EMIT job.response->finished();
    }
}
