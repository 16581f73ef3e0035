#pragma once

// A song built from a phone metadata row (LibraryService::songsFrom on the phone road): kind
// audio, no picture size, the duration rounded to whole seconds. Immutable once made; shared as
// a pointer to const.

#include "app/models/media_asset.h"

#include <QString>

#include <memory>

class AudioInfo;

class SongRowAsset final : public MediaAsset {
public:
    // None when the row has no file name or no duration. id = the key, title = the file name,
    // durationSeconds = the milliseconds ÷ 1000 rounded (halves away from zero), createdSeconds
    // = the whole seconds of dateAdded, relativePath = the row's, else the path up to and
    // including its last "/" unless that "/" is the first character, mimeType = the row's.
    static std::shared_ptr<const SongRowAsset> fromRow(const QString& id, const AudioInfo& row);

    // The row's path, when a file is there.
    QCoro::Task<std::optional<QString>> file() const override;
    // The file URI of the row's path; none without a path.
    QCoro::Task<std::optional<QString>> mediaUrl() const override;

    std::optional<QString> path;

    // Use fromRow.
    SongRowAsset() = default;
};
