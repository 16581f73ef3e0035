// The desktop scan end to end over a generated tree of media files: what is listed, with which
// durations, sizes, folders and song rows, and what a second scan and a damaged cache do.

#include "tests/app/library/desktop_media_fixture.h"
#include "tests/app/library/file_tree.h"

#include "app/library/scan/desktop_audio_info.h"
#include "app/media/audio_info.h"

#include "host/desktop_channel_host.h"
#include "host/platform/system_shell_services.h"

#include "support/case_name.h"
#include "support/fake_window_control.h"
#include "support/media_fixtures.h"
#include "support/unprivileged_rerun.h"

#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>

#include <ostream>
#include <sys/stat.h>

using media_test::DesktopMediaTest;
using ::testing::ElementsAre;
using testing_support::MediaFixtures;
using testing_support::probeMap;
using testing_support::runTask;

namespace {

// Test cases print as their name (in test listings and failure messages).
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
// Needed here as well, because the unnamed namespace keeps each test file's overload to itself. It
// has to share that namespace with ProbeSource to be found.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The real desktop shell (FFmpeg probing on the host's probe worker), counting the probe calls
// it gets through the real channel host.
class CountingShell final : public ShellServices {
public:
    std::vector<std::optional<MediaProbe>> probe(const QStringList& paths,
                                                 std::stop_token stop) override {
        // Counted before the call is passed on, so a probe that fails or is stopped counts too.
        // One batch adds one call but as many paths as it holds.
        probeCalls.fetch_add(1);
        probedPaths.fetch_add(int(paths.size()));
        return real_.probe(paths, std::move(stop));
    }
    QByteArray thumbnailJpeg(const QString& path, int width, int height,
                             std::stop_token stop) override {
        return real_.thumbnailJpeg(path, width, height, std::move(stop));
    }
    QStringList recycle(const QStringList& paths) override { return real_.recycle(paths); }
    // Answers at once that nothing was shown, so a test run opens no file manager.
    void reveal(const QString&, std::function<void(bool shown)> done) override { done(false); }
    // Reports no folders, so that the media folders of whoever runs the tests stay out of it.
    std::vector<std::pair<QString, QString>> knownFolders() override { return {}; }

    // Atomic because the probing happens on the host's worker while the test thread reads the
    // counts.
    std::atomic<int> probeCalls{0};
    std::atomic<int> probedPaths{0};

private:
    SystemShellServices real_;
};

// Holds the media tree and the probe answers that the tests share. Each test first checks for an
// unprivileged rerun, then calls init() and makeLibrary(), in that order, because the tree is
// built under paths from at() and the answers go into host_.
class DesktopMediaLibraryTest : public DesktopMediaTest {
protected:
    // Videos V: clip1.mp4, Nested/deep/clip2.mkv, and what must not be listed: a hidden folder,
    // an unreadable folder, a link back to V, a text file and a clip that vanishes while its
    // folder is walked. Music M: two tagged songs, one in a nested folder, and a text file.
    void makeLibrary() {
        MediaFixtures videos(at(QStringLiteral("V")));
        // The lengths are chosen to tell rounding from cutting off: 1.2 s has to be listed as 1
        // and 2.8 s as 3.
        clip1_ = videos.videoClip(QStringLiteral("clip1.mp4"), QSize(64, 36), 1.2);
        ASSERT_FALSE(clip1_.isEmpty());
        MediaFixtures deep(at(QStringLiteral("V/Nested/deep")));
        clip2_ = deep.videoClip(QStringLiteral("clip2.mkv"), QSize(32, 18), 2.8);
        ASSERT_FALSE(clip2_.isEmpty());
        media_test::makeDir(at(QStringLiteral("V/.hidden")));
        media_test::makeDir(at(QStringLiteral("V/locked")));
        // These copies are playable clips with a media extension, so only the place they lie in
        // can keep them out of the list.
        ASSERT_TRUE(QFile::copy(clip1_, at(QStringLiteral("V/.hidden/secret.mp4"))));
        ASSERT_TRUE(QFile::copy(clip1_, at(QStringLiteral("V/locked/locked.mp4"))));
        vanishing_ = at(QStringLiteral("V/vanish.mp4"));
        ASSERT_TRUE(QFile::copy(clip1_, vanishing_));
        // A walk that followed this link would come back to V again and again and meet the same
        // clips under longer paths.
        media_test::makeLink(at(QStringLiteral("V")), at(QStringLiteral("V/loop")));
        videos.textFile(QStringLiteral("notes.txt"), "not media");
        // Done only after the clip was copied in, since nothing can be created in a folder without
        // permissions.
        ASSERT_TRUE(
            QFile::setPermissions(at(QStringLiteral("V/locked")), QFileDevice::Permissions()));
        // Set by hand so that the newest-first order does not hang on how fast the files were
        // made: clip2 is newer than clip1, and below song1 is newer than song2.
        media_test::setModified(clip1_, 1600000000, 0);
        media_test::setModified(clip2_, 1700000000, 0);

        MediaFixtures music(at(QStringLiteral("M")));
        // Every tag that a song row is built from is filled in here, while song2 has only a title
        // and an artist, to show what a row looks like without the rest.
        song1_ = music.taggedMp3(QStringLiteral("song1.mp3"),
                                 {QStringLiteral("title=First Song"), QStringLiteral("artist=Ann"),
                                  QStringLiteral("album=Blue"), QStringLiteral("album_artist=Band"),
                                  QStringLiteral("genre=Pop"), QStringLiteral("track=3/12"),
                                  QStringLiteral("disc=1/2"), QStringLiteral("date=2019")},
                                 4, 1.0);
        ASSERT_FALSE(song1_.isEmpty());
        MediaFixtures album(at(QStringLiteral("M/Album")));
        song2_ =
            album.taggedMp3(QStringLiteral("song2.mp3"),
                            {QStringLiteral("title=Second"), QStringLiteral("artist=Bob")}, 3, 2.0);
        ASSERT_FALSE(song2_.isEmpty());
        music.textFile(QStringLiteral("cover.txt"), "not media");
        media_test::setModified(song1_, 1650000000, 0);
        media_test::setModified(song2_, 1500000000, 0);

        useVideoFolders({at(QStringLiteral("V"))});
        useMusicFolders({at(QStringLiteral("M"))});
        // Removes the clip once the walk reports V, so it was there when the scan began but cannot
        // be listed. In later scans the removal finds nothing and does no harm. The lambda holds
        // this, so it must not be called after the fixture is gone.
        DesktopMedia::setWalkObserverForTesting([this](const QString& directory) {
            if (directory == at(QStringLiteral("V"))) {
                QFile::remove(vanishing_);
            }
        });
        answerFromTable();
    }

    // What the host's probe says of each file.
    void answerFromTable() {
        // Durations are in milliseconds and match the lengths the files were made with, so one set
        // of expectations serves both the table and the real FFmpeg probe. The clips that must not
        // be listed get no answer here.
        host_->probeTable.insert(clip1_, probeMap({{QStringLiteral("duration"), 1200},
                                                   {QStringLiteral("width"), 64},
                                                   {QStringLiteral("height"), 36}}));
        host_->probeTable.insert(clip2_, probeMap({{QStringLiteral("duration"), 2800},
                                                   {QStringLiteral("width"), 32},
                                                   {QStringLiteral("height"), 18}}));
        // Number and disc arrive in different forms: the track is already the plain number 3,
        // while the disc is still the text "1/2".
        host_->probeTable.insert(song1_,
                                 probeMap({{QStringLiteral("duration"), 1000},
                                           {QStringLiteral("title"), QStringLiteral("First Song")},
                                           {QStringLiteral("artist"), QStringLiteral("Ann")},
                                           {QStringLiteral("album"), QStringLiteral("Blue")},
                                           {QStringLiteral("albumArtist"), QStringLiteral("Band")},
                                           {QStringLiteral("genre"), QStringLiteral("Pop")},
                                           {QStringLiteral("track"), 3},
                                           {QStringLiteral("year"), 2019},
                                           {QStringLiteral("disc"), QStringLiteral("1/2")}}));
        host_->probeTable.insert(song2_,
                                 probeMap({{QStringLiteral("duration"), 2000},
                                           {QStringLiteral("title"), QStringLiteral("Second")},
                                           {QStringLiteral("artist"), QStringLiteral("Bob")}}));
    }

    // Gives the locked folder its permissions back before the base class tears down, because an
    // ordinary user can neither list nor empty a folder that has none.
    void TearDown() override {
        QFile::setPermissions(at(QStringLiteral("V/locked")), QFileDevice::ReadOwner |
                                                                  QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner);
        DesktopMediaTest::TearDown();
    }

    // Gives 0 when the file cannot be examined. A file replaced by renaming a new one over it gets
    // another inode, so comparing inodes shows a rewrite even where content and time look the
    // same.
    static ino_t inodeOf(const QString& path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
    }

    // Full paths, filled by makeLibrary. They serve as keys of the probe table and are also the
    // ids the listed assets are expected to have.
    QString clip1_, clip2_, song1_, song2_, vanishing_;
};

struct ProbeSource {
    const char* name;
    bool realHost; // the program's channel host and FFmpeg; else a fake answering from a table
};

// Takes the parameter through WithParamInterface because the fixture is already a GoogleTest test
// class, and TestWithParam would bring in that base a second time.
class DesktopMediaLibraryListTest : public DesktopMediaLibraryTest,
                                    public ::testing::WithParamInterface<ProbeSource> {};

TEST_P(DesktopMediaLibraryListTest, ListsTheVideosAndSongsOfTheTreeWithTheirDetails) {
    // Permission bits do not hold back root, so the locked folder is only unreadable to an
    // unprivileged user. When this gives true, the test body has nothing left to do in this
    // process.
    if (testing_support::rerunUnprivileged()) {
        return;
    }
    init();
    makeLibrary();
    // Shared with the real host, so that the test can still read the counts after handing the
    // shell over.
    auto shell = std::make_shared<CountingShell>();
    testing_support::FakeWindowControl window;
    std::unique_ptr<DesktopChannelHost> realHost;
    if (GetParam().realHost) {
        // The fake host goes first, so that the two never serve the same end of the channel pair.
        // From here on host_ is empty and must not be used in this case.
        host_.reset();
        realHost = std::make_unique<DesktopChannelHost>(pair_.host(), shell, window);
    }

    const auto videos = runTask(DesktopMedia::videos(), std::chrono::seconds(60));
    // ElementsAre allows no extra entries, so this line also proves that the hidden, locked,
    // linked, vanished and text files are left out.
    ASSERT_THAT(idsOf(videos), ElementsAre(clip2_, clip1_)); // newest first
    EXPECT_EQ(videos[0]->durationSeconds, 3);
    EXPECT_EQ(videos[1]->durationSeconds, 1);
    EXPECT_EQ(videos[0]->width, 32);
    EXPECT_EQ(videos[0]->height, 18);
    EXPECT_EQ(videos[0]->size, QFileInfo(clip2_).size());
    EXPECT_EQ(videos[1]->size, QFileInfo(clip1_).size());
    EXPECT_EQ(videos[0]->relativePath, at(QStringLiteral("V/Nested/deep/")));
    EXPECT_EQ(videos[0]->mimeType, QStringLiteral("video/x-matroska"));
    EXPECT_EQ(videos[1]->mimeType, QStringLiteral("video/mp4"));
    EXPECT_EQ(videos[0]->createdSeconds, 1700000000);

    const auto folders = runTask(DesktopMedia::videoFolders());
    // A folder is listed for the videos directly in it. Nested holds only a subfolder and gets no
    // entry, and V lists clip1 but not the clip two levels further down.
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0]->name, QStringLiteral("deep"));
    EXPECT_EQ(folders[1]->id, at(QStringLiteral("V")));
    EXPECT_THAT(idsOf(folders[1]->assetList), ElementsAre(clip1_));

    const auto songs = runTask(DesktopMedia::songs(), std::chrono::seconds(60));
    ASSERT_THAT(idsOf(songs), ElementsAre(song1_, song2_));
    const AudioInfo first = desktopAudioInfo(*songs[0]);
    EXPECT_EQ(first.title, QStringLiteral("First Song"));
    EXPECT_EQ(first.artist, QStringLiteral("Ann"));
    EXPECT_EQ(first.album, QStringLiteral("Blue"));
    // Built from the album artist and the album in lower case; the song's own artist, Ann, plays
    // no part.
    EXPECT_EQ(first.albumKey, QStringLiteral("pc:band|blue"));
    EXPECT_EQ(first.genre, QStringLiteral("Pop"));
    // Disc and track share one number: disc 1 and track 3 give 1 * 1000 + 3 = 1003.
    EXPECT_EQ(first.track, 1003);
    ASSERT_TRUE(first.duration.has_value());
    // An MP3 frame or two longer than the tone it was made from.
    EXPECT_NEAR(double(first.duration->count()), 1000.0, 100.0);
    EXPECT_EQ(first.relativePath, at(QStringLiteral("M/")));
    EXPECT_EQ(first.mimeType, QStringLiteral("audio/mpeg"));
    const AudioInfo second = desktopAudioInfo(*songs[1]);
    EXPECT_EQ(second.title, QStringLiteral("Second"));
    EXPECT_EQ(second.artist, QStringLiteral("Bob"));
    // The song has no album tag, so there is no key to group it by, and without disc and track its
    // number is 0.
    EXPECT_EQ(second.albumKey, std::nullopt);
    EXPECT_EQ(second.track, 0);
    EXPECT_EQ(second.fileName, QStringLiteral("song2.mp3"));

    EXPECT_EQ(songs[1]->durationSeconds, 2);

    // One batch per kind, and nothing else asked.
    if (GetParam().realHost) {
        // Two batches with four paths in all: two clips, then two songs. The videoFolders() call
        // in between therefore asked for no probe, and none of the files left out was ever probed.
        EXPECT_EQ(shell->probeCalls.load(), 2);
        EXPECT_EQ(shell->probedPaths.load(), 4);
    } else {
        EXPECT_EQ(host_->probeCalls.size(), 2);
        EXPECT_EQ(host_->probedPaths(), 4);
    }
}

const ProbeSource kProbeSources[] = {{"FakeHostTable", false}, {"DesktopHostWithFfmpeg", true}};
INSTANTIATE_TEST_SUITE_P(Sources, DesktopMediaLibraryListTest, ::testing::ValuesIn(kProbeSources),
                         testing_support::CaseName{});

TEST_F(DesktopMediaLibraryTest, ASecondScanMakesNoProbeCallAndNoCacheWrite) {
    if (testing_support::rerunUnprivileged()) {
        return;
    }
    init();
    makeLibrary();
    runTask(DesktopMedia::videos(), std::chrono::seconds(60));
    runTask(DesktopMedia::songs(), std::chrono::seconds(60));
    const auto cache = DesktopMedia::probeCache();
    // Waits for writes still under way, so that the save count, inode and time noted below belong
    // to a finished file.
    runTask(cache->flush());
    const int saves = cache->saveCount();
    const ino_t written = inodeOf(cacheFile());
    const QDateTime writtenAt = QFileInfo(cacheFile()).lastModified();
    const qsizetype calls = host_->probeCalls.size();
    // Two scans ran, one for videos and one for songs, and two saves are expected.
    EXPECT_EQ(saves, 2);

    // Moves the clock just past the time in which a scan result is reused. Without this the calls
    // below could be answered from the earlier lists, and the test would say nothing about the
    // probe cache.
    advance(DesktopMedia::kScanReuse.count() + 1);
    const auto videos = runTask(DesktopMedia::videos());
    const auto songs = runTask(DesktopMedia::songs());
    // A write that the second scan had wrongly set off would be finished by now and show up in the
    // checks below.
    runTask(cache->flush());
    EXPECT_EQ(host_->probeCalls.size(), calls);
    EXPECT_EQ(cache->saveCount(), saves);
    // Inode and time are checked beside the counter, so a write that the counter missed would
    // still be noticed.
    EXPECT_EQ(inodeOf(cacheFile()), written);
    EXPECT_EQ(QFileInfo(cacheFile()).lastModified(), writtenAt);
    ASSERT_EQ(videos.size(), 2);
    // The values have to come through the cache unchanged: 2800 ms still gives 3, and the song
    // still has its album tags.
    EXPECT_EQ(videos[0]->durationSeconds, 3);
    EXPECT_EQ(desktopAudioInfo(*songs[0]).albumKey, QStringLiteral("pc:band|blue"));
}

TEST_F(DesktopMediaLibraryTest, ADamagedCacheFileIsRebuiltAndTheDamagedCopyKept) {
    if (testing_support::rerunUnprivileged()) {
        return;
    }
    init();
    makeLibrary();
    // Starts like a real entry for clip1 but breaks off in the middle of a key, as a half-written
    // file would, so it cannot be parsed.
    const QByteArray damaged = "{\"" + QFile::encodeName(clip1_) + "\": [1, 2, {\"dur";
    // Has to be in place before the first scan, so that the cache meets the damage when it loads.
    media_test::makeFile(cacheFile(), damaged);

    const auto videos = runTask(DesktopMedia::videos(), std::chrono::seconds(60));
    ASSERT_EQ(videos.size(), 2);
    // The damaged entry is not used: the duration comes from a new probe, whose 1200 ms round to
    // 1.
    EXPECT_EQ(videos[1]->durationSeconds, 1);
    const auto cache = DesktopMedia::probeCache();
    runTask(cache->flush());

    QFile aside(cache->damagedCopy());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The copy has to match byte for byte, so it was moved or copied as it was and not written
    // anew.
    EXPECT_EQ(aside.readAll(), damaged);
    QFile rebuilt(cacheFile());
    ASSERT_TRUE(rebuilt.open(QIODevice::ReadOnly));
    // With exceptions turned off, a parse error gives a discarded value that is not an object, so
    // the check below fails cleanly instead of throwing.
    const auto json =
        nlohmann::ordered_json::parse(rebuilt.readAll().toStdString(), nullptr, false);
    ASSERT_TRUE(json.is_object());
    EXPECT_TRUE(json.contains(clip1_.toStdString()));
    EXPECT_TRUE(json.contains(clip2_.toStdString()));
    // An entry is an array with the probe details as its third element, and they keep the exact
    // milliseconds rather than the rounded seconds.
    EXPECT_EQ(json[clip1_.toStdString()][2]["duration"], 1200);
}

} // namespace
