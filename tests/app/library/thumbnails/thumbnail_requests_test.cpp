/*
 * Checks how ThumbnailRequests schedules jobs: settle() answers a job from the cache or asks the
 * source, with a limit on the loads in flight and the newest waiting job going first. A job
 * carries a key and no asset, so the fixture's job() records the asset in a map that the installed
 * finder looks up. GatedSource holds a request until its id's gate opens, which lets a test decide
 * when a slot becomes free. The scheduler is a singleton, so TearDown drains it before taking the
 * source and finder away.
 */
#include "app/library/thumbnails/thumbnail_requests.h"

#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_source.h"

#include "support/gate.h"
#include "support/run_task.h"
#include "tests/app/library/test_assets.h"

#include <QHash>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testing_support::Gate;
using testing_support::waitUntil;

// Answers each asset after the test opens that asset's gate; records the order asked.
class GatedSource final : public ThumbnailSource {
public:
    QCoro::Task<std::optional<QByteArray>> thumbnail(MediaAssetPtr asset) override {
        // Recorded before the wait, so a request still held at its gate already counts as asked.
        asked.push_back(asset->id);
        auto& gate = gates[asset->id];
        if (!gate) {
            gate = std::make_shared<Gate>();
        }
        if (draining) {
            gate->open();
        }
        // The coroutine keeps its own shared pointer across the wait. Other requests may insert
        // into the hash meanwhile, which can invalidate the reference taken above.
        auto held = gate;
        co_await held->wait();
        co_return asset->id.toUtf8();
    }

    void open(const QString& id) {
        auto& gate = gates[id];
        if (!gate) {
            gate = std::make_shared<Gate>();
        }
        gate->open();
    }

    std::vector<QString> asked;
    QHash<QString, std::shared_ptr<Gate>> gates;
    // Set at the end of a test: every request answers at once.
    bool draining = false;
};

class ThumbnailRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ThumbnailCache::resetForTesting();
        ThumbnailCache::setSource(&source);
        ThumbnailRequests::instance().setAssetFinderForTesting(
            [this](const QString& key) { return assets.value(key); });
    }
    void TearDown() override {
        // Jobs still waiting reach the source only once a slot is free, so their gates may not
        // exist yet. With this flag set, thumbnail() opens such a gate itself.
        source.draining = true;
        for (auto it = source.gates.begin(); it != source.gates.end(); ++it) {
            it.value()->open();
        }
        // The finder captures this fixture and the loads use its source, so both have to be idle
        // before they are detached and destroyed.
        EXPECT_TRUE(waitUntil([] {
            return ThumbnailRequests::instance().inFlight() == 0 &&
                   ThumbnailRequests::instance().waiting() == 0;
        }));
        ThumbnailRequests::instance().setAssetFinderForTesting({});
        ThumbnailCache::setSource(nullptr);
        ThumbnailCache::resetForTesting();
    }

    // A job for a new asset "v<i>".
    std::shared_ptr<ThumbnailJob> job(int i) {
        auto asset = home_testing::video(QStringLiteral("v%1").arg(i), std::nullopt, 100);
        const QString key = ThumbnailCache::keyFor(*asset);
        assets.insert(key, asset);
        auto made = std::make_shared<ThumbnailJob>();
        made->key = key;
        return made;
    }

    static bool answered(ThumbnailJob& j) {
        // The job's fields are read under its own mutex, here and in picture().
        std::lock_guard lock(j.mutex);
        return j.answered;
    }
    static std::optional<QByteArray> picture(ThumbnailJob& j) {
        std::lock_guard lock(j.mutex);
        return j.picture;
    }

    GatedSource source;
    QHash<QString, MediaAssetPtr> assets;
};

TEST_F(ThumbnailRequestsTest, AtMostSixLoadsRunAndTheNewestWaitingRequestGoesNext) {
    std::vector<std::shared_ptr<ThumbnailJob>> jobs;
    for (int i = 0; i < 10; ++i) {
        jobs.push_back(job(i));
        ThumbnailRequests::instance().settle(jobs.back());
    }
    // Of ten jobs, v0 to v5 take the six slots and v6 to v9 wait, which gives the four below.
    EXPECT_EQ(ThumbnailRequests::instance().inFlight(), ThumbnailRequests::kMaxInFlight);
    EXPECT_EQ(ThumbnailRequests::instance().waiting(), 4);
    EXPECT_EQ(source.asked.size(), 6u);

    // The tile of v8 left the screen before its turn.
    jobs[8]->cancelled.store(true);
    // Opening v0 frees one slot. The newest waiting job, v9, takes it and becomes the seventh
    // request.
    source.open(QStringLiteral("v0"));
    ASSERT_TRUE(waitUntil([&] { return answered(*jobs[0]); }));
    EXPECT_EQ(picture(*jobs[0]), QByteArray("v0"));
    ASSERT_EQ(source.asked.size(), 7u);
    EXPECT_EQ(source.asked.back(), QStringLiteral("v9"));

    // The next free slot would be v8's turn, but it was cancelled, so v7 is the eighth request.
    source.open(QStringLiteral("v1"));
    ASSERT_TRUE(waitUntil([&] { return source.asked.size() == 8u; }));
    EXPECT_EQ(source.asked.back(), QStringLiteral("v7")) << "v8 was dropped without asking";
    EXPECT_FALSE(answered(*jobs[8]));
}

TEST_F(ThumbnailRequestsTest, ACachedPictureAnswersAtOnceWithoutAsking) {
    auto first = job(1);
    ThumbnailRequests::instance().settle(first);
    source.open(QStringLiteral("v1"));
    ASSERT_TRUE(waitUntil([&] { return answered(*first); }));

    auto again = std::make_shared<ThumbnailJob>();
    again->key = first->key;
    ThumbnailRequests::instance().settle(again);
    // Checked without waitUntil: a cached picture has to be in the job by the time settle()
    // returns.
    EXPECT_TRUE(answered(*again));
    EXPECT_EQ(picture(*again), QByteArray("v1"));
    EXPECT_EQ(source.asked.size(), 1u);
}

TEST_F(ThumbnailRequestsTest, AKeyWithoutAKnownAssetAnswersNone) {
    auto unknown = std::make_shared<ThumbnailJob>();
    // This key was never put into the fixture's map, so the finder returns a null asset. The job
    // must still be answered, with no picture, instead of staying open.
    unknown->key = QStringLiteral("/gone.mkv:1");
    ThumbnailRequests::instance().settle(unknown);
    EXPECT_TRUE(answered(*unknown));
    EXPECT_FALSE(picture(*unknown).has_value());
    EXPECT_TRUE(source.asked.empty());
}

} // namespace
