/*
 * Turns one audio metadata row into a song asset and later answers where its file is. The factory
 * fills in the asset before handing it out as a pointer to const, and the two coroutines then work
 * from the stored path alone. One of them asks the disk, the other only rewrites the path as text.
 */
#include "app/library/song_row_asset.h"

#include "app/media/audio_info.h"

#include <qcoro/qcorofuture.h>

#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

std::shared_ptr<const SongRowAsset> SongRowAsset::fromRow(const QString& id, const AudioInfo& row) {
    if (!row.fileName || !row.duration) {
        return nullptr;
    }
    auto asset = std::make_shared<SongRowAsset>();
    asset->id = id;
    asset->kind = MediaKind::Audio;
    asset->width = 0;
    asset->height = 0;
    asset->durationSeconds = roundedSeconds(row.duration->count());
    asset->title = row.fileName;
    if (row.dateAdded) {
        asset->createdSeconds = row.dateAdded->toSecsSinceEpoch();
    }
    if (row.relativePath) {
        asset->relativePath = row.relativePath;
    } else if (row.path) {
        // "/storage/Music/a.mp3" has its last slash at index 14, so the first 15 characters,
        // "/storage/Music/", are kept. For "/a.mp3" (index 0) or "a.mp3" (index -1) the field
        // stays unset.
        const qsizetype slash = row.path->lastIndexOf(QLatin1Char('/'));
        if (slash > 0) {
            asset->relativePath = row.path->left(slash + 1);
        }
    }
    asset->mimeType = row.mimeType;
    asset->path = row.path;
    return asset;
}

QCoro::Task<std::optional<QString>> SongRowAsset::file() const {
    if (!path) {
        co_return std::nullopt;
    }
    // The worker gets its own copy, and nothing after the wait reads the asset's members.
    const QString candidate = *path;
    // A stat may wait on a slow disk: off the UI thread.
    // The future is a local: GCC 12 destroys a capturing lambda written inside a co_await
    // expression twice.
    QFuture<bool> present =
        QtConcurrent::run([candidate] { return QFileInfo(candidate).isFile(); });
    if (!co_await present) {
        co_return std::nullopt;
    }
    co_return candidate;
}

QCoro::Task<std::optional<QString>> SongRowAsset::mediaUrl() const {
    if (!path) {
        co_return std::nullopt;
    }
    co_return QUrl::fromLocalFile(*path).toString(QUrl::FullyEncoded);
}
