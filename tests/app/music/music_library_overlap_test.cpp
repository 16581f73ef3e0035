// Overlapping loads of the music library: a load still probing when a newer one finishes applies
// nothing once its probe is answered. The host is a FakeDesktopHost that holds the first probe.

#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/music/music_library.h"

#include "engine/local_messenger_pair.h"

#include "qt_print.h"
#include "recording_controller.h"

#include "support/fake_desktop_host.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing_support::FakeDesktopHost;
using testing_support::runTask;
using testing_support::waitUntil;

// Checks what becomes of work that a MusicLibrary has started when a newer load or the library's
// own destruction overtakes it. The fake host can hold a probe's reply, which leaves a load
// suspended until the test answers by hand. A RecordingController counts what reaches the player
// side, so a late result would show as an extra update or restore. DesktopMedia is static, so it
// is reset before the host is set up and again before the host is dropped.
class MusicLibraryOverlapTest : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopMedia::resetForTesting();
        DesktopMedia::setActiveForTesting(true);
        DesktopMedia::setCacheFolderForTesting(QString());
        host_ = std::make_unique<FakeDesktopHost>(pair_.host());
        // Every song is a tagged three-minute song named after its file.
        host_->probeAnswer = [](const QString& path) {
            return testing_support::probeMap(
                {{u"duration"_s, 180000}, {u"title"_s, QFileInfo(path).completeBaseName()}});
        };
        DesktopMedia::init({}, pair_.app());
        ASSERT_TRUE(prefs_->setStringList(DesktopMediaKeys::kVideoFolders, {}));
    }
    void TearDown() override {
        DesktopMedia::resetForTesting();
        host_.reset();
    }

    // A folder of empty song files; the fake host describes them.
    QString folderOf(const QString& name, const QStringList& files) {
        const QString folder = QDir(root_.path()).filePath(name);
        QDir().mkpath(folder);
        for (const QString& file : files) {
            // Opening for writing is what creates the file; its content stays empty because the
            // titles and durations come from probeAnswer.
            QFile song(QDir(folder).filePath(file));
            EXPECT_TRUE(song.open(QIODevice::WriteOnly));
        }
        return folder;
    }

    QStringList titles() const {
        QStringList out;
        for (const MediaAssetPtr& song : library_.songs()) {
            out.append(library_.titleOf(*song).value_or(QString()));
        }
        return out;
    }

    QTemporaryDir root_;
    testing_support::TemporaryPreferences prefs_;
    engine::LocalMessengerPair pair_;
    std::unique_ptr<FakeDesktopHost> host_;
    RecordingController controller_;
    // Declared last, so it is destroyed before the controller, messenger pair and folder it works
    // with.
    MusicLibrary library_;
};

TEST_F(MusicLibraryOverlapTest, AnOlderLoadAnsweredLastKeepsTheNewerSongs) {
    const QString before = folderOf(u"Before"_s, {u"old one.mp3"_s, u"old two.mp3"_s});
    const QString after = folderOf(u"After"_s, {u"new.mp3"_s});
    runTask(DesktopMedia::setFolders({before}, true));

    host_->probeMode = FakeDesktopHost::ProbeMode::Hold;
    auto first = library_.load();
    // The second load may start only once the first is truly waiting on its probe; otherwise the
    // two would not overlap in the intended order.
    ASSERT_TRUE(waitUntil([&] { return host_->heldReplies.size() == 1; }));

    // The music folders change; the next load is answered at once and finishes first.
    host_->probeMode = FakeDesktopHost::ProbeMode::Answer;
    runTask(DesktopMedia::setFolders({after}, true));
    runTask(library_.load());
    ASSERT_EQ(titles(), QStringList{u"new"_s});
    ASSERT_EQ(controller_.restored.size(), 1);

    int changes = 0;
    // Connected after the newer load has finished, so the counter sees nothing but what the late
    // answer causes.
    QObject::connect(&library_, &MusicLibrary::changed, [&] { ++changes; });
    engine::EncodableList answer;
    // The held probe asked for the two files of the old folder, so the late answer is a full,
    // valid one with one map per path. It must be dropped for being old, not for being malformed.
    for (const QString& path : host_->probeCalls[0]) {
        answer.push_back(host_->probeAnswer(path));
    }
    host_->heldReplies[0].success(answer);
    runTask(std::move(first));

    EXPECT_EQ(titles(), QStringList{u"new"_s});
    EXPECT_EQ(library_.infos().keys(), QStringList{QDir(after).filePath(u"new.mp3"_s)});
    EXPECT_EQ(changes, 0);
    // One update, one restore and one gain call all belong to the newer load; a 2 here would mean
    // the older one had also applied its songs.
    EXPECT_EQ(controller_.infoUpdates.size(), 1);
    EXPECT_EQ(controller_.restored.size(), 1);
    EXPECT_EQ(controller_.replayGainApplied, 1);
}

TEST_F(MusicLibraryOverlapTest, ALoadOutlivingItsLibraryTouchesNothing) {
    runTask(DesktopMedia::setFolders({folderOf(u"Songs"_s, {u"a.mp3"_s})}, true));
    host_->probeMode = FakeDesktopHost::ProbeMode::Hold;
    // Lives outside the inner block so that the suspended load outlasts the library that started
    // it.
    std::optional<QCoro::Task<void>> load;
    {
        MusicLibrary doomed;
        load.emplace(doomed.load());
        // The library must not go before the probe is pending, or the answer below would have no
        // held reply to complete.
        ASSERT_TRUE(waitUntil([&] { return host_->heldReplies.size() == 1; }));
    }
    engine::EncodableList answer;
    answer.push_back(host_->probeAnswer(host_->probeCalls[0][0]));
    host_->heldReplies[0].success(answer);
    runTask(std::move(*load));
    EXPECT_TRUE(controller_.infoUpdates.isEmpty());
    EXPECT_TRUE(controller_.restored.isEmpty());
}

TEST_F(MusicLibraryOverlapTest, ALibraryGoneBeforeItsGroupingsWorkerEndsIsNotTouchedByIt) {
    runTask(DesktopMedia::setFolders({folderOf(u"Songs"_s, {u"a.mp3"_s, u"b.mp3"_s})}, true));
    QThreadPool& pool = *QThreadPool::globalInstance();
    QSemaphore release;
    {
        MusicLibrary doomed;
        runTask(doomed.load());
        // Lets the groupings' build of the load itself finish, so that the blockers below get the
        // workers and the next build has to queue.
        pool.waitForDone();
        // Every worker busy, so the groupings' build of the next change waits for one.
        for (int i = 0; i < pool.maxThreadCount(); ++i) {
            // The blockers use the semaphore by reference; it is declared outside the block, and
            // the pool is drained before the test returns.
            pool.start([&release] { release.acquire(); });
        }
        doomed.setSplitArtists(true);
    }
    // The build runs, and ends, after its library went.
    release.release(pool.maxThreadCount());
    EXPECT_TRUE(pool.waitForDone(10000));
    // Delivers events the finished worker may have posted to this thread, where a callback into
    // the dead library would run.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace music_test
