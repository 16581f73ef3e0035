// The library's trash and file operations on this desktop, end to end: the application's
// services over the host's files channel in process (the real freedesktop trash in a temporary
// data folder, real files in a temporary home), with the library's stores in temporary
// preferences.

#include "app/library/actions/file_ops_service.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/scan/probe_cache.h"
#include "app/library/stores/created_folders_store.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/library/trash_service.h"

#include "host/desktop_channel_host.h"
#include "host/platform/system_shell_services.h"

#include "support/fake_window_control.h"
#include "tests/app/library/library_test_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;

// The data folder variable and the test mode of QStandardPaths belong to the whole process, so
// what SetUp changes there TearDown has to put back, or later tests would run with it.
class FileOpsDesktop : public library_test::LibraryTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(at(QStringLiteral("share"))));
        // In test mode QStandardPaths ignores XDG_DATA_HOME and uses a fixed test folder, so the
        // mode has to be off for the trash to land below root_.
        QStandardPaths::setTestModeEnabled(false);
        // pair_ and prefs_ come from the base class, so its SetUp runs before the host is attached
        // to the one and the folder setting is written to the other.
        LibraryTest::SetUp();
        host_ = std::make_unique<DesktopChannelHost>(
            pair_.host(), std::make_shared<SystemShellServices>(), window_);
        videos_ = at(QStringLiteral("Videos"));
        ASSERT_TRUE(QDir().mkpath(videos_ + QStringLiteral("/Trips")));
        // Makes Videos the only folder of the library. A file beside it, such as elsewhere.mp4 in
        // the trash test, therefore lies outside the library although it is under the same root.
        ASSERT_TRUE(prefs_->setStringList(DesktopMediaKeys::kVideoFolders, {videos_}));
    }
    void TearDown() override {
        // The host works on one end of the base class's pair, so it has to go before the base
        // class is torn down.
        host_.reset();
        LibraryTest::TearDown();
        QStandardPaths::setTestModeEnabled(true);
        // If the variable was not set before, it comes back empty, which the XDG rules treat like
        // unset.
        qputenv("XDG_DATA_HOME", previousDataHome_);
    }

    QString at(const QString& relative) const { return root_.filePath(relative); }
    // Writes filler bytes, not a playable video; the size is what lets a test tell one file from
    // another. The parent folder must exist already, since QFile does not create it.
    QString file(const QString& relative, int size = 100) {
        const QString path = at(relative);
        QFile made(path);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        made.write(QByteArray(size, 'v'));
        return path;
    }

    QTemporaryDir root_;
    QByteArray previousDataHome_;
    testing_support::FakeWindowControl window_;
    std::unique_ptr<DesktopChannelHost> host_;
    QString videos_;
};

TEST_F(FileOpsDesktop, TheHostOffersTheFileOperationsAndTheTrash) {
    EXPECT_TRUE(run(FileOpsService::available()));
    EXPECT_TRUE(FileOpsService::offered());
    EXPECT_TRUE(run(TrashService::served()));
    // Takes away the answering side of the channel. available() then has to report false instead
    // of waiting for a reply, and offered() has to follow it rather than keep the earlier yes.
    host_.reset();
    EXPECT_FALSE(run(FileOpsService::available()));
    EXPECT_FALSE(FileOpsService::offered());
}

TEST_F(FileOpsDesktop, ARenamedVideoKeepsItsResumePositionPlaylistsAndTheRest) {
    const QString clip = file(QStringLiteral("Videos/clip.mp4"));
    const QString other = file(QStringLiteral("Videos/other.mp4"));
    // clip is opened before other, so the newest-first list holds other at 0 and clip at 1. The
    // check of at(1) after the rename relies on this order.
    run(RecentStore::recordOpened(clip, QStringLiteral("clip.mp4")));
    run(RecentStore::updateProgress(clip, 61000, 120000));
    run(RecentStore::recordOpened(other, QStringLiteral("other.mp4")));
    run(FavoritesStore::addAll({other, clip}));
    const Playlist trips = run(PlaylistStore::videos().create(QStringLiteral("Trips")));
    run(PlaylistStore::videos().addVideos(trips.id, {other, clip}));
    run(VideoMemoryStore::addBookmark(clip, VideoMemoryStore::Position(5000)));
    run(VideoMemoryStore::setSubtitle(clip, QStringLiteral("2")));
    run(DesktopMedia::videos()); // the scan probes it into the probe cache
    // Without this the later check that the old path left the cache would pass even if nothing had
    // ever been cached.
    ASSERT_TRUE(DesktopMedia::probeCache()->entries().contains(clip));

    ASSERT_TRUE(run(FileOpsService::renameVideo(clip, QStringLiteral("holiday.mp4"))));
    const QString renamed = videos_ + QStringLiteral("/holiday.mp4");
    // renamedId() works out the new id from the old one and the new name, and it must match the
    // path where the file really ended up.
    EXPECT_EQ(FileOpsService::renamedId(clip, QStringLiteral("holiday.mp4")), renamed);
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(clip));

    const std::optional<RecentEntry> progress = RecentStore::progressFor(renamed);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->pos, 61000);
    EXPECT_FALSE(RecentStore::progressFor(clip));
    EXPECT_EQ(RecentStore::all().at(1).assetId, renamed) << "its place in the list is kept";
    // The new path takes the exact place of the old one. Removing and adding it again could change
    // the order, so the whole list is compared.
    EXPECT_EQ(FavoritesStore::all(), QStringList({other, renamed}));
    EXPECT_EQ(PlaylistStore::videos().byId(trips.id)->items, QStringList({other, renamed}));
    EXPECT_EQ(VideoMemoryStore::bookmarksFor(renamed), VideoMemoryStore::Bookmarks{5000ms});
    EXPECT_EQ(VideoMemoryStore::choicesFor(renamed).subtitle, QStringLiteral("2"));
    EXPECT_TRUE(VideoMemoryStore::bookmarksFor(clip).isEmpty());
    EXPECT_TRUE(DesktopMedia::probeCache()->entries().contains(renamed));
    EXPECT_FALSE(DesktopMedia::probeCache()->entries().contains(clip));
}

// The four names stand for different refusals: one already in use, one climbing out of the folder,
// one naming a subfolder, and one with nothing before the extension.
TEST_F(FileOpsDesktop, ANameTakenOrReachingOutsideIsRefusedAndNothingMoves) {
    const QString clip = file(QStringLiteral("Videos/clip.mp4"));
    file(QStringLiteral("Videos/taken.mp4"), 7);
    run(FavoritesStore::addAll({clip}));
    for (const QString& name : {QStringLiteral("taken.mp4"), QStringLiteral("../up.mp4"),
                                QStringLiteral("a/b.mp4"), QStringLiteral(".mp4")}) {
        EXPECT_FALSE(run(FileOpsService::renameVideo(clip, name))) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(clip));
    // taken.mp4 was made with 7 bytes and clip.mp4 with 100, so a size of 7 proves that it was not
    // overwritten.
    EXPECT_EQ(QFileInfo(at(QStringLiteral("Videos/taken.mp4"))).size(), 7);
    EXPECT_EQ(FavoritesStore::all(), QStringList{clip});
}

TEST_F(FileOpsDesktop, MovedVideosAreFollowedByTheStoresAndACopyLeavesThemBe) {
    const QString a = file(QStringLiteral("Videos/a.mp4"));
    const QString b = file(QStringLiteral("Videos/b.mp4"));
    file(QStringLiteral("Videos/Trips/b.mp4"), 3); // b's name is taken there
    run(FavoritesStore::addAll({a, b}));
    const QString trips = videos_ + QStringLiteral("/Trips/");
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    // The callback writes to locals by reference, which works because run() gives the result back
    // only after the move has ended. The result lists the old ids of the videos that moved, so b
    // is missing from it.
    const QStringList moved =
        run(FileOpsService::moveVideos({a, b}, trips, [&](qint64 done, qint64 total) {
            lastDone = done;
            lastTotal = total;
        }));
    EXPECT_EQ(moved, QStringList{a});
    // The host told the bytes as they went: all of a, none of b, whose name was taken.
    EXPECT_EQ(lastDone, 100);
    // The total covers both requested files of 100 bytes each, including the one that stayed
    // behind.
    EXPECT_EQ(lastTotal, 200);
    EXPECT_EQ(FavoritesStore::all(), QStringList({trips + QStringLiteral("a.mp4"), b}));
    // The file that was there first still has its 3 bytes, so the clash neither replaced it nor
    // cost b its original.
    EXPECT_EQ(QFileInfo(trips + QStringLiteral("b.mp4")).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(b));

    EXPECT_EQ(run(FileOpsService::copyVideos({b}, videos_ + QStringLiteral("/Trips/../"))), 0)
        << "a path with .. is refused by the host";
    ASSERT_TRUE(QDir().mkpath(videos_ + QStringLiteral("/Beach")));
    EXPECT_EQ(run(FileOpsService::copyVideos({b}, videos_ + QStringLiteral("/Beach/"))), 1);
    EXPECT_TRUE(QFileInfo::exists(b));
    // After a copy the original is still in place, so the favorite has to go on pointing at b and
    // not at the new file in Beach.
    EXPECT_EQ(FavoritesStore::all(), QStringList({trips + QStringLiteral("a.mp4"), b}));
}

// Each accepted name gives an absolute path ending in a slash, and that same form is what the
// store records.
TEST_F(FileOpsDesktop, ANewFolderIsMadeUnderTheFirstVideoFolderAndRecordedOnlyThen) {
    EXPECT_EQ(run(FileOpsService::newFolderParent()), videos_ + u'/');
    EXPECT_EQ(run(FileOpsService::createFolder(QStringLiteral("Summer"))),
              videos_ + QStringLiteral("/Summer/"));
    EXPECT_TRUE(QFileInfo(videos_ + QStringLiteral("/Summer")).isDir());
    for (const QString& name :
         {QStringLiteral("../Out"), QStringLiteral(".hidden"), QStringLiteral("a/b")}) {
        EXPECT_EQ(run(FileOpsService::createFolder(name)), std::nullopt) << name.toStdString();
    }
    // Taken from Videos, "../Out" would lead to this place beside it, so the folder must not have
    // appeared here.
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("Out"))));
    // An ordinary file already holds this name, so no folder can be made and nothing may be
    // recorded for it.
    file(QStringLiteral("Videos/plain"));
    EXPECT_EQ(run(FileOpsService::createFolder(QStringLiteral("plain"))), std::nullopt);
    EXPECT_EQ(run(CreatedFoldersStore::all()), QStringList{videos_ + QStringLiteral("/Summer/")});
}

TEST_F(FileOpsDesktop, TheTrashListsRestoresAndDeletesTheLibrarysVideos) {
    const QString clip = file(QStringLiteral("Videos/Trips/clip.mp4"), 2048);
    const QString song = file(QStringLiteral("Videos/song.mp3"));
    const QString elsewhere = file(QStringLiteral("elsewhere.mp4"));
    // All three files reach the trash, yet only clip.mp4 is listed afterwards: song.mp3 is not a
    // video, and elsewhere.mp4 does not come from a library folder.
    ASSERT_EQ(run(TrashService::setTrashed({clip, song, elsewhere}, true)).size(), 3);

    QList<TrashedVideo> listed = run(TrashService::trashed());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().name, QStringLiteral("clip.mp4"));
    EXPECT_EQ(listed.first().size, 2048);
    EXPECT_FALSE(listed.first().expires);
    ASSERT_TRUE(listed.first().deleted);

    // Its folder went meanwhile: the restore makes it again.
    ASSERT_TRUE(QDir(videos_ + QStringLiteral("/Trips")).removeRecursively());
    // Restoring takes the id from the listing and not the original path, and answers with the ids
    // that were brought back.
    EXPECT_EQ(run(TrashService::setTrashed({listed.first().id}, false)),
              QStringList{listed.first().id});
    EXPECT_EQ(QFileInfo(clip).size(), 2048);
    EXPECT_TRUE(run(TrashService::trashed()).isEmpty());

    ASSERT_EQ(run(TrashService::setTrashed({clip}, true)).size(), 1);
    // The listing is read again because the file was trashed a second time, and the id from the
    // first round need not be valid any more.
    listed = run(TrashService::trashed());
    ASSERT_EQ(listed.size(), 1);
    // clip is the original path and not an entry of the trash, so only the listed id may come back
    // as deleted.
    EXPECT_EQ(run(TrashService::deleteForever({listed.first().id, clip})),
              QStringList{listed.first().id})
        << "a path outside the trash is never deleted through it";
    EXPECT_TRUE(run(TrashService::trashed()).isEmpty());
}

} // namespace
