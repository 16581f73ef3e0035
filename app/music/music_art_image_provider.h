#pragma once

// The image provider behind "image://music-art/<song>/<size>/<revision>", and the form of those
// addresses: each request becomes a MusicArtJob that MusicArtCache answers on the UI thread. The
// revision is part of the address only so that a forgotten cover is asked for again (Qt Quick
// keeps images by address).
//
// Thread affinity: requestImageResponse runs on Qt Quick's image reader thread; the address
// functions are pure and run anywhere.

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

class MusicArtImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr const char* kProviderId = "music-art";

    // The image address of a song's cover at the size ("" for no song).
    static QUrl sourceFor(const QString& songId, int size, int revision);
    // The song and size of an address's id part, or none.
    static std::optional<std::pair<QString, int>> songOf(const QString& id);

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;
};
