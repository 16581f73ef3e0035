// The covers' cache against a load the test controls (one load per key, the 240-entry bound,
// forgetting every size of a song, newest requests first and cancelled ones dropped), and
// against the real host thumbnail job on songs with and without an embedded picture.

#include "app/library/scan/desktop_media.h"
#include "app/music/music_art_cache.h"
#include "app/music/music_art_image_provider.h"
#include "app/music/music_art_response.h"

#include "host/desktop_channel_host.h"
#include "host/platform/system_shell_services.h"

#include "engine/local_messenger_pair.h"

#include "qt_print.h"

#include "support/fake_window_control.h"
#include "support/gate.h"
#include "support/media_fixtures.h"
#include "support/run_task.h"

#include <QImage>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing_support::waitUntil;

// The cache keeps art per song and size, and the tests name such a key as id@size, so job(u"a"_s,
// 160) stands for "a@160". The job is shared because the cache works on it while the test keeps it
// to read the answer.
std::shared_ptr<MusicArtJob> job(const QString& id, int size) {
    auto made = std::make_shared<MusicArtJob>();
    made->songId = id;
    made->size = size;
    return made;
}

// Reads the flag under the job's mutex, so waitUntil can poll it while the cache may still be
// filling the job in.
bool answered(MusicArtJob& job) {
    std::lock_guard lock(job.mutex);
    return job.answered;
}

// Copies the art out under the lock. An empty result does not tell "no art" from "not answered
// yet", so the tests check answered() as well.
std::optional<QByteArray> artOf(MusicArtJob& job) {
    std::lock_guard lock(job.mutex);
    return job.art;
}

class MusicArtCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The inner lambda captures nothing and takes the fixture, song and size as parameters: a
        // coroutine copies its parameters into its frame, while captures would die with the
        // temporary lambda at the first suspension.
        cache().setLoaderForTesting([this](QString id, int size) {
            return [](MusicArtCacheTest* self, QString song,
                      int pixels) -> QCoro::Task<std::optional<QByteArray>> {
                // Recorded before the gate, so loads lists the loads in the order they began,
                // including those still held.
                self->loads.append(song + u'@' + QString::number(pixels));
                if (self->gate) {
                    co_await self->gate->wait();
                }
                // Ids that begin with "none" play songs without a picture; any other song's art is
                // its own id as bytes, which shows whose load answered a job.
                if (song.startsWith(u"none")) {
                    co_return std::nullopt;
                }
                co_return song.toUtf8();
            }(this, std::move(id), size);
        });
    }
    void TearDown() override {
        // A load held at the gate still refers to this fixture, so it has to run to its end before
        // the fixture's members are destroyed.
        if (gate) {
            gate->open();
            waitUntil([this] { return cache().inFlight() == 0; });
        }
        // The cache is a singleton that outlives the fixture, and the loader captured this.
        cache().setLoaderForTesting({});
    }
    static MusicArtCache& cache() { return MusicArtCache::instance(); }

    QStringList loads;
    std::unique_ptr<testing_support::Gate> gate;
};

TEST_F(MusicArtCacheTest, CoversOfOneKeyShareOneLoadAndASongWithoutArtIsNotAskedAgain) {
    // The closed gate keeps the first load in flight while the second request arrives; without it
    // the second might be answered from a stored entry and sharing would go untested.
    gate = std::make_unique<testing_support::Gate>();
    auto first = job(u"a"_s, 160);
    auto second = job(u"a"_s, 160);
    cache().request(first);
    cache().request(second);
    EXPECT_EQ(loads, QStringList{u"a@160"_s});
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return answered(*first) && answered(*second); }));
    EXPECT_EQ(artOf(*second), QByteArray("a"));

    auto none = job(u"none"_s, 160);
    cache().request(none);
    ASSERT_TRUE(waitUntil([&] { return answered(*none); }));
    // The missing picture is stored as an entry of its own.
    EXPECT_TRUE(cache().has(u"none@160"_s));
    auto again = job(u"none"_s, 160);
    cache().request(again);
    // There is no wait here: a stored key is answered within request() itself.
    EXPECT_TRUE(answered(*again));
    EXPECT_EQ(artOf(*again), std::nullopt);
    EXPECT_EQ(loads, (QStringList{u"a@160"_s, u"none@160"_s}));
}

TEST_F(MusicArtCacheTest, The241stKeyPushesOutTheFirstStored) {
    // The bound is inclusive, so one key more than fits is requested: s0 to s240 for 240 entries.
    // Waiting for each answer makes the order of storing the order of the numbers, with s0 the
    // oldest.
    for (int i = 0; i <= MusicArtCache::kMaxEntries; ++i) {
        auto one = job(u"s"_s + QString::number(i), 96);
        cache().request(one);
        ASSERT_TRUE(waitUntil([&] { return answered(*one); }));
    }
    EXPECT_EQ(cache().size(), MusicArtCache::kMaxEntries);
    EXPECT_FALSE(cache().has(u"s0@96"_s));
    EXPECT_TRUE(cache().has(u"s1@96"_s));
    // Looking an entry up does not keep it: s1 goes next.
    cache().request(job(u"s1"_s, 96));
    // The cache is full with s1 to s240, so storing s0 again has to push out one entry, and that
    // is s1 although it was just asked for.
    cache().request(job(u"s0"_s, 96));
    ASSERT_TRUE(waitUntil([&] { return cache().has(u"s0@96"_s); }));
    EXPECT_FALSE(cache().has(u"s1@96"_s));
    // Once in the loop and once after it was pushed out.
    EXPECT_EQ(loads.count(u"s0@96"_s), 2);
}

TEST_F(MusicArtCacheTest, ForgettingASongDropsEverySizeOfItAndRaisesTheRevision) {
    // The id "ab" begins with "a", so forgetting by a bare prefix would wrongly take ab@96 too.
    for (const auto& [id, size] : {std::pair{u"a"_s, 96}, {u"a"_s, 400}, {u"ab"_s, 96}}) {
        auto one = job(id, size);
        cache().request(one);
        ASSERT_TRUE(waitUntil([&] { return answered(*one); }));
    }
    const int revision = cache().revision();
    cache().forget(u"a"_s);
    // One step for the whole song, though two entries go.
    EXPECT_EQ(cache().revision(), revision + 1);
    EXPECT_FALSE(cache().has(u"a@96"_s));
    EXPECT_FALSE(cache().has(u"a@400"_s));
    EXPECT_TRUE(cache().has(u"ab@96"_s));
}

TEST_F(MusicArtCacheTest, WaitingCoversLoadNewestFirstAndThoseNoLongerShownAreDropped) {
    gate = std::make_unique<testing_support::Gate>();
    QList<std::shared_ptr<MusicArtJob>> jobs;
    for (const QString& id : {u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"r5"_s}) {
        jobs.append(job(id, 160));
        cache().request(jobs.last());
    }
    // Of the five requests r1 and r2 take the load slots at once, and r3, r4 and r5 wait.
    EXPECT_EQ(cache().inFlight(), MusicArtCache::kMaxInFlight);
    EXPECT_EQ(cache().waitingKeys(), 3);
    // r3's row left the screen while the list flung.
    jobs[2]->cancelled = true;
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return cache().inFlight() == 0 && cache().waitingKeys() == 0; }));
    // r1 and r2 had begun before the gate opened. Of the waiting ones r5 is the newest and goes
    // first, r4 follows, and r3 is never loaded.
    EXPECT_THAT(loads, ElementsAre(u"r1@160"_s, u"r2@160"_s, u"r5@160"_s, u"r4@160"_s));
    // A dropped job is still answered, with no art, so nobody is left waiting for it.
    EXPECT_TRUE(answered(*jobs[2]));
    EXPECT_EQ(artOf(*jobs[2]), std::nullopt);
}

TEST(MusicArtAddress, ASongsPathTravelsWhole) {
    // The path holds characters that an address could mangle: slashes like those between the id's
    // fields, a space, a literal %20 that one decoding too many would turn into a space, a colon,
    // a non-ASCII letter and the @ of the cache keys.
    const QString path = u"/music/a b/%20:ü@x.mp3"_s;
    const QUrl url = MusicArtImageProvider::sourceFor(path, 160, 3);
    const QString id = url.toString().section(u"image://music-art/"_s, 1);
    EXPECT_EQ(MusicArtImageProvider::songOf(id), (std::pair{path, 160}));
    // A song part that cannot be decoded gives no song at all.
    EXPECT_EQ(MusicArtImageProvider::songOf(u"!!/160/0"_s), std::nullopt);
    EXPECT_TRUE(MusicArtImageProvider::sourceFor(u""_s, 160, 0).isEmpty());
    EXPECT_EQ(MusicArtImageProvider::cornerOf(id), 0);

    // A corner travels after the revision and leaves the song and size as they were.
    const QString rounded =
        MusicArtImageProvider::sourceFor(path, 160, 3, 167).toString().section(
            u"image://music-art/"_s, 1);
    EXPECT_EQ(MusicArtImageProvider::songOf(rounded), (std::pair{path, 160}));
    EXPECT_EQ(MusicArtImageProvider::cornerOf(rounded), 167);
    // A corner beyond the largest is brought down to the circle.
    EXPECT_EQ(MusicArtImageProvider::cornerOf(u"x/160/0/900"_s), MusicArtImageProvider::kCircle);
}

// A wide picture rounded for a square box: its centred square, clear at the corners.
TEST(MusicArtRounding, CropsToTheCentredSquareAndClearsTheCorners) {
    // The centred square of a 120 by 60 picture starts at x = (120 - 60) / 2 = 30 and ends at 89.
    // Only that part is painted blue, so a crop taken elsewhere would show red.
    QImage wide(120, 60, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int y = 0; y < 60; ++y) {
        for (int x = 30; x < 90; ++x) {
            wide.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    const QImage out = MusicArtImageProvider::rounded(wide, 167);
    ASSERT_EQ(out.size(), QSize(60, 60));
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(out.pixel(59, 59)), 0);
    EXPECT_EQ(out.pixel(30, 30), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(30, 0), qRgb(0, 0, 255)); // an edge's middle stays
    EXPECT_EQ(out.pixel(1, 30), qRgb(0, 0, 255));
    // A circle clears more than a rounded square does at the same spot.
    EXPECT_EQ(qAlpha(MusicArtImageProvider::rounded(wide, 500).pixel(6, 6)), 0);
    // The middle of pixel (6, 6) lies about 33 px from the centre of the 60 px square, outside a
    // circle of radius 30, yet inside the smaller rounding.
    EXPECT_EQ(qAlpha(out.pixel(6, 6)), 255);
    // No corner: the picture as it is.
    EXPECT_EQ(MusicArtImageProvider::rounded(wide, 0), wide);
}

// The real host's thumbnail job over the desktop channel.
TEST(MusicArtOfFiles, TheHostGivesTheEmbeddedPictureAndNothingForASongWithout) {
    QTemporaryDir folder;
    testing_support::MediaFixtures make(folder.path());
    // The covered song is made from this one, so the two differ by the embedded picture.
    const QString plain = make.silentMp3(u"plain.mp3"_s, 2);
    ASSERT_FALSE(plain.isEmpty());
    const QString picture = folder.filePath(u"cover.png"_s);
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    ASSERT_FALSE(make.coveredMp3(u"art.mp3"_s, plain, picture).isEmpty());
    const QString withArt = folder.filePath(u"art.mp3"_s);

    DesktopMedia::resetForTesting();
    DesktopMedia::setActiveForTesting(true);
    // Thumbnails go into the temporary folder, so none from an earlier run can answer.
    DesktopMedia::setCacheFolderForTesting(folder.filePath(u"cache"_s));
    engine::LocalMessengerPair pair;
    testing_support::FakeWindowControl window;
    DesktopChannelHost host(pair.host(), std::make_shared<SystemShellServices>(), window);
    DesktopMedia::init({}, pair.app());
    // With no test loader set, the requests take the cache's own way to the host.
    MusicArtCache::instance().setLoaderForTesting({});

    auto cover = job(withArt, 96);
    auto none = job(plain, 96);
    MusicArtCache::instance().request(cover);
    MusicArtCache::instance().request(none);
    ASSERT_TRUE(waitUntil([&] { return answered(*cover) && answered(*none); }, 30s));
    const std::optional<QByteArray> bytes = artOf(*cover);
    ASSERT_TRUE(bytes);
    const QImage shown = QImage::fromData(*bytes);
    ASSERT_FALSE(shown.isNull());
    // The asked size is an upper limit, not an exact width.
    EXPECT_LE(shown.width(), 96);
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // Loose limits instead of pure red, so a slight colour shift from scaling or encoding does not
    // fail the test.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_EQ(artOf(*none), std::nullopt);
    MusicArtCache::instance().setLoaderForTesting({});
    // DesktopMedia was given the app end of a messenger pair that lives only in this test, so it
    // is reset before the pair goes.
    DesktopMedia::resetForTesting();
}

} // namespace
} // namespace music_test
