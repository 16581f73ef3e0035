#pragma once

// A library video (or song) of a file, as the desktop source gives it: file() answers its path,
// mediaUrl() none; titled by the file's name. A plain value; any thread.

#include "app/models/media_asset.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace player_test {

class FileVideo : public MediaAsset {
public:
    explicit FileVideo(const QString& path, MediaKind mediaKind = MediaKind::Video) {
        id = path;
        title = path.section(QLatin1Char('/'), -1);
        kind = mediaKind;
    }
    QCoro::Task<std::optional<QString>> file() const override {
        const std::optional<QString> path = id;
        co_return path;
    }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return std::nullopt; }
};

} // namespace player_test
