#pragma once

// Small media assets for the home screen's tests.

#include "app/models/media_asset.h"

#include <memory>

namespace home_testing {

class TestAsset final : public MediaAsset {
public:
    QCoro::Task<std::optional<QString>> file() const override { co_return id; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override {
        co_return QStringLiteral("file://") + id;
    }
};

inline std::shared_ptr<TestAsset> video(const QString& id, std::optional<QString> title = {},
                                        std::optional<qint64> createdSeconds = {}) {
    auto made = std::make_shared<TestAsset>();
    made->id = id;
    made->title = title ? title : std::optional<QString>(id);
    made->kind = MediaKind::Video;
    made->createdSeconds = createdSeconds;
    made->modifiedSeconds = createdSeconds;
    return made;
}

} // namespace home_testing
