#pragma once

// The answer to one cover request. Lives on the image reader's thread; finished() is emitted
// from the UI thread when MusicArtCache answers its job, and the reader then takes the texture,
// decoding the JPEG bytes on its own thread. No art gives an image of no size (not an error, so
// nothing is logged for every song without a cover).

#include "app/music/music_art_job.h"

#include <QQuickImageResponse>

#include <memory>

class MusicArtResponse : public QQuickImageResponse {
    Q_OBJECT

public:
    explicit MusicArtResponse(std::shared_ptr<MusicArtJob> job);
    ~MusicArtResponse() override;

    QQuickTextureFactory* textureFactory() const override;
    void cancel() override;

    // Stores the answer once and, while the response exists, emits finished(). Any thread.
    static void answer(MusicArtJob& job, std::optional<QByteArray> art);

private:
    std::shared_ptr<MusicArtJob> m_job;
};
