#pragma once

// The image provider behind "image://vexalune-thumbnail/<key>", and the form of those addresses:
// each request becomes a ThumbnailJob that ThumbnailRequests settles on the UI thread; the
// picture's JPEG bytes are decoded on the image reader's thread, never on the UI thread. A video
// without a picture gets an image of no size (not an error, which Qt Quick would log for every
// such tile), which the view tells from a picture, so its placeholder stays.
//
// Thread affinity: requestImageResponse runs on Qt Quick's image reader thread; the responses
// live there too and are settled from the UI thread through their job. The address functions
// are pure and run anywhere.

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

#include <optional>

class ThumbnailImageProvider : public QQuickAsyncImageProvider {
public:
    // The provider's name in image addresses.
    static constexpr const char* kProviderId = "vexalune-thumbnail";

    // The image address of a cache key ("" for an empty key).
    static QUrl sourceFor(const QString& key);
    // The key of an address's id part (what Qt hands the provider), or none.
    static std::optional<QString> keyOf(const QString& id);

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;
};
