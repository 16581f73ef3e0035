#include "app/library/thumbnails/thumbnail_response.h"

#include "app/library/thumbnails/thumbnail_requests.h"
#include "app/library/thumbnails/thumbnail_texture.h"

ThumbnailResponse::ThumbnailResponse(std::shared_ptr<ThumbnailJob> job) : m_job(std::move(job)) {
    {
        std::lock_guard lock(m_job->mutex);
        m_job->response = this;
    }
    // Posted from the reader's own event loop: by then the reader has connected to finished(),
    // so even an answer that comes at once is not lost.
    QMetaObject::invokeMethod(
        this, [job = m_job] { ThumbnailRequests::instance().post(job); }, Qt::QueuedConnection);
}

ThumbnailResponse::~ThumbnailResponse() {
    std::lock_guard lock(m_job->mutex);
    m_job->response = nullptr;
}

QQuickTextureFactory* ThumbnailResponse::textureFactory() const {
    std::optional<QByteArray> picture;
    {
        std::lock_guard lock(m_job->mutex);
        picture = m_job->picture;
    }
    // No picture: an image of no size, which the view tells from a picture (an error would be
    // logged by Qt Quick for every such tile).
    return picture ? ThumbnailTexture::decode(std::move(*picture), m_job->requestedSize) : nullptr;
}

void ThumbnailResponse::cancel() {
    m_job->cancelled.store(true);
    // A cancelled response must still finish, or the reader never frees it; from the event
    // loop, not inside the reader's cancel.
    QMetaObject::invokeMethod(
        this, [job = m_job] { answer(*job, std::nullopt); }, Qt::QueuedConnection);
}

void ThumbnailResponse::answer(ThumbnailJob& job, std::optional<QByteArray> picture) {
    std::lock_guard lock(job.mutex);
    if (job.answered) {
        return;
    }
    job.answered = true;
    job.picture = std::move(picture);
    // Holding the lock keeps the response alive while its signal is posted to the reader.
    if (job.response) {
        Q_EMIT job.response->finished();
    }
}
