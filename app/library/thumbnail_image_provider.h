#pragma once

// The image provider behind "image://vexalune-thumbnail/<key>": each request becomes a
// ThumbnailJob that ThumbnailRequests settles on the UI thread; the picture's JPEG bytes are
// decoded on the image reader's thread, never on the UI thread. A video without a picture gets a
// transparent image (not an error, which QML would log), so the placeholder below shows through.
//
// Thread affinity: requestImageResponse runs on Qt Quick's image reader thread; the responses
// live there too and are settled from the UI thread through their job.

#include <QQuickAsyncImageProvider>

class ThumbnailImageProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;
};
