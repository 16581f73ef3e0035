#pragma once

// What the player saves from the playing video: the name stamp of a saved picture or clip, the
// screenshot of the current picture (libmpv's "screenshot-raw", encoded as JPEG and written off
// the UI thread into the given folder), and a clip between the A-B points (cut by the host), each
// in a new file, never over an existing one. Static; UI thread.

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AbstractMediaPlayer;

class CaptureService {
public:
    static constexpr int kJpegQuality = 92;

    // "<base> HH-MM-SS": the title's last path segment without its extension, the characters a
    // file name cannot hold as "_", trimmed ("video" when nothing is left), and the position.
    static QString stamp(const QString& title, std::chrono::milliseconds position);

    // The player's current picture at the video's own size, or a null image when it has none.
    static QCoro::Task<QImage> currentPicture(AbstractMediaPlayer& player);

    // Saves the current picture as "<stamp>.jpg" (or "<stamp> (2).jpg"...) in the folder; the
    // path it took, or none when there was no picture or it could not be written.
    static QCoro::Task<std::optional<QString>> saveScreenshot(AbstractMediaPlayer& player,
                                                              QString title, QString folder);

    // The share of a clip cut so far, 0 to 1 (1 once it is saved).
    using ClipProgress = std::function<void(double fraction)>;

    // Cuts the stretch from A to B of the local video into "<stamp of A>.mp4" (or "... (2).mp4")
    // in the folder, through the host's clip job (stream copy from the keyframe at or before A),
    // telling the host's progress as it comes; the path it took, or none on any failure.
    static QCoro::Task<std::optional<QString>> saveClip(QString file, std::chrono::milliseconds a,
                                                        std::chrono::milliseconds b, QString title,
                                                        QString folder, ClipProgress progress = {});

    // The image of a "screenshot-raw" answer ("w", "h", "stride", "format", "data"), or a null
    // image for an answer that is not one.
    static QImage imageOf(const QVariant& screenshot);
};
