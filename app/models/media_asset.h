#pragma once

// The handle of one media file, as the library, the players, music and backup pass it around.
// Built once by a media source and never changed afterwards, so it is shared as a pointer to const.

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

// Numbered as the media sources number them: other, image, video, audio.
enum class MediaKind { Other = 0, Image = 1, Video = 2, Audio = 3 };

class MediaAsset {
public:
    virtual ~MediaAsset() = default;

    QString id;                   // desktop: the full path of the file
    std::optional<QString> title; // desktop: the file name with its extension
    MediaKind kind = MediaKind::Other;
    qint64 durationSeconds = 0; // whole seconds
    int width = 0;              // picture size; 0 when not available
    int height = 0;
    std::optional<qint64> createdSeconds;  // seconds since the epoch
    std::optional<qint64> modifiedSeconds; // part of the thumbnail key
    std::optional<QString> relativePath;   // the folder of the file, ending in a separator
    std::optional<QString> mimeType;

    // Milliseconds as whole seconds, halves away from zero. Integer arithmetic, so it is exact
    // and safe over the whole range (a damaged cache may hold any value).
    static qint64 roundedSeconds(qint64 milliseconds) {
        if (milliseconds < 0) {
            // The negation of the smallest value overflows; one millisecond less changes nothing.
            const qint64 positive = milliseconds == std::numeric_limits<qint64>::min()
                                        ? std::numeric_limits<qint64>::max()
                                        : -milliseconds;
            return -roundedSeconds(positive);
        }
        return milliseconds / 1000 + (milliseconds % 1000 >= 500 ? 1 : 0);
    }

    // createdSeconds as a local date-time; invalid when absent.
    QDateTime createdAt() const {
        return createdSeconds ? QDateTime::fromSecsSinceEpoch(*createdSeconds) : QDateTime();
    }

    // The path of a file that holds the asset, or none.
    virtual QCoro::Task<std::optional<QString>> file() const = 0;
    // The path file() gives while the file is there, when it is known without asking anything
    // slow (the file may be gone since); none when only file() can tell.
    virtual std::optional<QString> knownPath() const { return std::nullopt; }

    // A URL text by which another program can open the asset, or none.
    virtual QCoro::Task<std::optional<QString>> mediaUrl() const = 0;
};

using MediaAssetPtr = std::shared_ptr<const MediaAsset>;
