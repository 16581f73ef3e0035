#pragma once

// A library item over a file the benchmark made: file() and knownPath() answer its path,
// mediaUrl() none. Each benchmark's own item sets the id, title, kind and length. A plain value;
// any thread.

#include "app/models/media_asset.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace bench {

class FileAsset : public MediaAsset {
public:
    explicit FileAsset(QString path) : m_path(std::move(path)) {}

    QCoro::Task<std::optional<QString>> file() const override {
        const std::optional<QString> path = m_path;
        co_return path;
    }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return std::nullopt; }
    std::optional<QString> knownPath() const override { return m_path; }

private:
    QString m_path;
};

} // namespace bench
