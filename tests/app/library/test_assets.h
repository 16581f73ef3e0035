#pragma once

// Small media assets, folders and recent entries for the home screen's tests, and the ids of a
// list of assets.

#include "app/library/recent_entry.h"
#include "app/models/media_asset.h"
#include "app/models/media_folder.h"

#include "support/gate.h"

#include <memory>
#include <stdexcept>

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

// A folder of the given videos; its answers may wait at a gate, or fail.
class TestFolder final : public MediaFolder {
public:
    QList<MediaAssetPtr> items;
    std::shared_ptr<testing_support::Gate> gate;
    bool fails = false;
    mutable int asked = 0;

    QCoro::Task<qsizetype> assetCount() const override {
        ++asked;
        if (gate) {
            co_await gate->wait();
        }
        if (fails) {
            throw std::runtime_error("the folder cannot be read");
        }
        co_return items.size();
    }
    QCoro::Task<QList<MediaAssetPtr>> assets(qsizetype count) const override {
        if (gate) {
            co_await gate->wait();
        }
        if (fails) {
            throw std::runtime_error("the folder cannot be read");
        }
        co_return items.mid(0, count);
    }
};

inline std::shared_ptr<TestFolder> folder(const QString& id, QList<MediaAssetPtr> items = {}) {
    auto made = std::make_shared<TestFolder>();
    made->id = id;
    made->name = id.section(u'/', -1);
    made->items = std::move(items);
    return made;
}

// A recent entry of the asset, named by its id, at `pos` of `dur` milliseconds.
inline RecentEntry recent(const QString& id, qint64 pos, qint64 dur) {
    RecentEntry entry;
    entry.assetId = id;
    entry.name = id;
    entry.pos = pos;
    entry.dur = dur;
    return entry;
}

inline QStringList idsOf(const QList<MediaAssetPtr>& assets) {
    QStringList ids;
    for (const MediaAssetPtr& asset : assets) {
        ids << asset->id;
    }
    return ids;
}

} // namespace home_testing
