#pragma once

// The answer to one thumbnail image request. Lives on the image reader's thread; finished() is
// emitted from the UI thread when ThumbnailRequests answers its job (Qt allows that), and the
// reader then takes the texture, decoding the JPEG bytes on its own thread.

#include "app/library/thumbnails/thumbnail_job.h"

#include <QQuickImageResponse>

#include <memory>

class ThumbnailResponse : public QQuickImageResponse {
    Q_OBJECT

public:
    explicit ThumbnailResponse(std::shared_ptr<ThumbnailJob> job);
    ~ThumbnailResponse() override;

    // The decoded picture; none (an image of no size) when there is no picture.
    QQuickTextureFactory* textureFactory() const override;
    void cancel() override;

    // Stores the answer and, while the response exists, emits finished(). Any thread.
    static void answer(ThumbnailJob& job, std::optional<QByteArray> picture);

private:
    std::shared_ptr<ThumbnailJob> m_job;
};
