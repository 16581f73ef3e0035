/*
 * Drives the static ThumbnailCache against a fake source that counts requests per id, so a test
 * can tell a shared request from a repeated one. The cache's state outlives a single test, so the
 * fixture resets it and installs its own source beforehand, then undoes both. Tests of overlapping
 * loads put a Gate on the source: they start the loads, check the pending count, open the gate and
 * then run the tasks to their end. The other fixture tests run a load to completion before going
 * on.
 */
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_source.h"

#include "support/gate.h"
#include "support/run_task.h"

#include <QHash>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using testing_support::Gate;
using testing_support::runTask;

class TestAsset final : public MediaAsset {
public:
    QCoro::Task<std::optional<QString>> file() const override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return std::nullopt; }
};

// The fixed default time makes keys predictable: asset("v0") has the key "v0:1700000000", which
// the eviction tests spell out. Two calls with the same id and time give distinct objects with
// equal keys.
MediaAssetPtr asset(const QString& id, std::optional<qint64> modified = 1700000000) {
    auto made = std::make_shared<TestAsset>();
    made->id = id;
    made->kind = MediaKind::Video;
    made->modifiedSeconds = modified;
    return made;
}

// Answers "jpeg:<id>" for every asset, none for ids starting with "none", throws for ids
// starting with "throw"; waits at the gate when one is set. Counts the requests per id.
class FakeSource final : public ThumbnailSource {
public:
    QCoro::Task<std::optional<QByteArray>> thumbnail(MediaAssetPtr asset) override {
        // Counted before the wait and before any failure, so held and throwing requests show up in
        // the count too.
        ++requests[asset->id];
        if (gate) {
            co_await gate->wait();
        }
        if (asset->id.startsWith(u"throw")) {
            throw std::runtime_error("source failed");
        }
        if (asset->id.startsWith(u"none")) {
            co_return std::nullopt;
        }
        // An empty array is a present answer, unlike nullopt; the cache is expected to treat both
        // as no picture.
        if (asset->id.startsWith(u"empty")) {
            co_return QByteArray();
        }
        co_return QByteArray("jpeg:") + asset->id.toUtf8();
    }

    QHash<QString, int> requests;
    // Not owned. The gate is a local of the test and has to outlive the requests waiting at it;
    // null lets requests answer without waiting.
    Gate* gate = nullptr;
};

class ThumbnailCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ThumbnailCache::resetForTesting();
        ThumbnailCache::setSource(&source);
    }
    void TearDown() override {
        // The source is a member of the fixture, so the cache has to drop its pointer before the
        // fixture is destroyed.
        ThumbnailCache::setSource(nullptr);
        ThumbnailCache::resetForTesting();
    }

    ThumbnailCache::Picture load(const MediaAssetPtr& a) {
        return runTask(ThumbnailCache::load(a));
    }

    // Stores pictures for ids "v0" .. "v<n-1>", in that order.
    void fill(int n) {
        for (int i = 0; i < n; ++i) {
            load(asset(QStringLiteral("v%1").arg(i)));
        }
    }

    FakeSource source;
};

TEST(ThumbnailCacheKey, IsTheIdAndTheModificationTimeInSeconds) {
    EXPECT_EQ(ThumbnailCache::keyFor(*asset(QStringLiteral("/v/a.mkv"), 1700000123)),
              QStringLiteral("/v/a.mkv:1700000123"));
}

TEST(ThumbnailCacheKey, WithoutModificationTimeEndsInNull) {
    EXPECT_EQ(ThumbnailCache::keyFor(*asset(QStringLiteral("content://7"), std::nullopt)),
              QStringLiteral("content://7:null"));
}

TEST_F(ThumbnailCacheTest, TwoViewsAskingAtOnceShareOneSourceRequest) {
    Gate gate;
    source.gate = &gate;
    const MediaAssetPtr video = asset(QStringLiteral("/v/a.mkv"));
    auto first = ThumbnailCache::load(video);
    // A separate object with the same id and time, so the sharing has to come from the equal key
    // and not from the pointer.
    auto second = ThumbnailCache::load(asset(QStringLiteral("/v/a.mkv")));
    EXPECT_EQ(ThumbnailCache::pendingCount(), 1);
    gate.open();
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    EXPECT_EQ(source.requests.value(QStringLiteral("/v/a.mkv")), 1);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(*a, QByteArray("jpeg:/v/a.mkv"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(ThumbnailCache::pendingCount(), 0);
}

TEST_F(ThumbnailCacheTest, AnAnswerOfNoneIsNotCachedAndIsAskedAgain) {
    const MediaAssetPtr video = asset(QStringLiteral("none.mkv"));
    EXPECT_FALSE(load(video).has_value());
    EXPECT_FALSE(ThumbnailCache::peekFor(*video).has_value());
    EXPECT_FALSE(load(video).has_value());
    // Two loads, two requests: the first answer of none must not be remembered as a result.
    EXPECT_EQ(source.requests.value(QStringLiteral("none.mkv")), 2);
    EXPECT_EQ(ThumbnailCache::size(), 0);
}

TEST_F(ThumbnailCacheTest, AnEmptyAnswerIsNoPicture) {
    const MediaAssetPtr video = asset(QStringLiteral("empty.mkv"));
    EXPECT_FALSE(load(video).has_value());
    EXPECT_EQ(ThumbnailCache::size(), 0);
}

TEST_F(ThumbnailCacheTest, AFailingSourceGivesNoneAndTheNextLoadAsksAgain) {
    const MediaAssetPtr video = asset(QStringLiteral("throw.mkv"));
    EXPECT_FALSE(load(video).has_value());
    EXPECT_EQ(ThumbnailCache::pendingCount(), 0);
    EXPECT_FALSE(load(video).has_value());
    EXPECT_EQ(source.requests.value(QStringLiteral("throw.mkv")), 2);
}

TEST_F(ThumbnailCacheTest, ASourceThatAnswersAtOnceLeavesNoPendingEntry) {
    const MediaAssetPtr video = asset(QStringLiteral("/v/a.mkv"));
    EXPECT_TRUE(load(video).has_value());
    EXPECT_EQ(ThumbnailCache::pendingCount(), 0);
    // A later load is a new request, not the finished one.
    EXPECT_TRUE(load(video).has_value());
    // The picture is already stored after the first load, yet load() asks the source again.
    // Reading the stored copy is what peek() does.
    EXPECT_EQ(source.requests.value(QStringLiteral("/v/a.mkv")), 2);
}

TEST_F(ThumbnailCacheTest, AFileModifiedOnDiskIsAskedAgainUnderItsNewKey) {
    load(asset(QStringLiteral("/v/a.mkv"), 100));
    // The keys end in ":100" and ":200", so the second load adds an entry and leaves the older one
    // in place.
    load(asset(QStringLiteral("/v/a.mkv"), 200));
    EXPECT_EQ(source.requests.value(QStringLiteral("/v/a.mkv")), 2);
    EXPECT_TRUE(ThumbnailCache::peek(QStringLiteral("/v/a.mkv:100")).has_value());
    EXPECT_TRUE(ThumbnailCache::peek(QStringLiteral("/v/a.mkv:200")).has_value());
}

TEST_F(ThumbnailCacheTest, StoringThe301stPictureEvictsTheLeastRecentlyStored) {
    // Fills the cache exactly with v0 to v299. "extra" is then the 301st picture, and v0, stored
    // first and not touched since, has to make room.
    fill(ThumbnailCache::kCapacity);
    EXPECT_EQ(ThumbnailCache::size(), 300);
    load(asset(QStringLiteral("extra")));
    EXPECT_EQ(ThumbnailCache::size(), 300);
    EXPECT_FALSE(ThumbnailCache::peek(QStringLiteral("v0:1700000000")).has_value());
    EXPECT_TRUE(ThumbnailCache::peek(QStringLiteral("v1:1700000000")).has_value());
    EXPECT_TRUE(ThumbnailCache::peek(QStringLiteral("extra:1700000000")).has_value());
}

TEST_F(ThumbnailCacheTest, PeekingAnOldPictureSavesItFromEviction) {
    fill(ThumbnailCache::kCapacity);
    // Peeking counts as use and moves v0 to the newest place, which leaves v1 as the oldest when
    // "extra" arrives.
    ASSERT_TRUE(ThumbnailCache::peek(QStringLiteral("v0:1700000000")).has_value());
    load(asset(QStringLiteral("extra")));
    EXPECT_TRUE(ThumbnailCache::peek(QStringLiteral("v0:1700000000")).has_value());
    EXPECT_FALSE(ThumbnailCache::peek(QStringLiteral("v1:1700000000")).has_value());
}

TEST_F(ThumbnailCacheTest, PeekOfAnAbsentKeyGivesNoneAndKeepsTheOrder) {
    fill(3);
    const QStringList before = ThumbnailCache::keysForTesting();
    EXPECT_FALSE(ThumbnailCache::peek(QStringLiteral("absent:1")).has_value());
    EXPECT_EQ(ThumbnailCache::keysForTesting(), before);
}

TEST_F(ThumbnailCacheTest, LoadingAStoredKeyAgainMakesItTheNewestWithoutGrowing) {
    fill(3);
    // The same id and default time give the key already stored, so the size stays at 3 while v0
    // moves behind v1 and v2. The newest key stands last in keysForTesting().
    load(asset(QStringLiteral("v0")));
    EXPECT_EQ(ThumbnailCache::size(), 3);
    EXPECT_EQ(ThumbnailCache::keysForTesting().last(), QStringLiteral("v0:1700000000"));
}

TEST_F(ThumbnailCacheTest, DifferentKeysLoadAtOnceAndCompleteInTheSourcesOrder) {
    Gate gate;
    source.gate = &gate;
    auto a = ThumbnailCache::load(asset(QStringLiteral("a")));
    auto b = ThumbnailCache::load(asset(QStringLiteral("b")));
    EXPECT_EQ(ThumbnailCache::pendingCount(), 2);
    gate.open();
    // Taken in the reverse of the order they were started in: b must give its picture without a
    // having been run to its end first.
    EXPECT_TRUE(runTask(std::move(b)).has_value());
    EXPECT_TRUE(runTask(std::move(a)).has_value());
    EXPECT_EQ(ThumbnailCache::size(), 2);
}

} // namespace
