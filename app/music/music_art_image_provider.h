#pragma once

// The image provider behind "image://music-art/<song>/<size>/<revision>[/<corner>]", and the form
// of those addresses: each request becomes a MusicArtJob that MusicArtCache answers on the UI
// thread. The revision is part of the address only so that a forgotten cover is asked for again
// (Qt Quick keeps images by address). A corner (in thousandths of the picture's side, 500 for a
// circle) asks for the picture cropped to its centred square with its corners rounded, so that a
// cover of a fixed square box needs no shader to round it.
//
// Thread affinity: requestImageResponse runs on Qt Quick's image reader thread; the address
// functions are pure and run anywhere.

#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

class MusicArtImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr const char* kProviderId = "music-art";
    // The corner of a circle, in thousandths of the side.
    static constexpr int kCircle = 500;

    // The image address of a song's cover at the size ("" for no song), with rounded corners
    // when `corner` (thousandths of the side) is above 0.
    static QUrl sourceFor(const QString& songId, int size, int revision, int corner = 0);
    // The song and size of an address's id part, or none.
    static std::optional<std::pair<QString, int>> songOf(const QString& id);
    // The corner an address's id part asks for, in thousandths of the side (0 for none).
    static int cornerOf(const QString& id);
    // The picture cropped to its centred square, its corners rounded by `corner` thousandths of
    // the side (antialiased, transparent outside); the picture itself for a corner of 0 or less.
    static QImage rounded(const QImage& picture, int corner);

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;
};
