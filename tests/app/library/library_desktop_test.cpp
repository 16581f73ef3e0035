// The library service over the real desktop source: DesktopMedia scanning ffmpeg-made files,
// asking the real host side of the desktop channel (FFmpeg probe and thumbnails, the freedesktop
// trash in a temporary data folder) over an in-process messenger pair.

#include "app/library/actions/file_ops_service.h"
#include "app/library/home/app_library_environment.h"
#include "app/library/library_service.h"
#include "app/library/library_sort_order_label.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/platform/url_launcher.h"

#include "host/desktop_channel_host.h"
#include "host/platform/system_shell_services.h"

#include "engine/local_messenger_pair.h"

#include "support/case_name.h"
#include "support/fake_window_control.h"
#include "support/media_fixtures.h"
#include "support/placed_copy.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"
#include "support/unprivileged_rerun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing_support::MediaFixtures;
using testing_support::runTask;

namespace {

// Clips and songs made once for the whole suite; each test copies what it needs.
struct Originals {
    // Deleted with its contents when the struct is destroyed, so the paths below are usable only
    // while the struct lives.
    QTemporaryDir folder;
    QString shortClip;  // 1.2 s, 32x18, MKV
    QString middleClip; // 2.8 s, 64x36, MP4
    QString longClip;   // 4.4 s, 48x28, MP4
    QString coverSong;  // tagged MP3 with a 300x300 green picture
    QString plainSong;  // tagged MP3 without a picture
};

// Gives each test its own folder tree under root_: Videos and Music are the scanned folders, while
// share (trash) and cache lie beside them and so outside the scan. A test fills the tree with
// makeLibrary, then runs the library service tasks to completion with runTask. The expensive
// ffmpeg work is kept in the static originals.
class LibraryDesktopTest : public ::testing::Test {
protected:
    // Nothing is checked here: a file that could not be made leaves an empty path, which SetUp
    // turns into a failure of each test.
    static void SetUpTestSuite() {
        originals_ = std::make_unique<Originals>();
        MediaFixtures make(originals_->folder.path());
        originals_->shortClip = make.videoClip(QStringLiteral("short.mkv"), QSize(32, 18), 1.2);
        originals_->middleClip = make.videoClip(QStringLiteral("middle.mp4"), QSize(64, 36), 2.8);
        originals_->longClip = make.videoClip(QStringLiteral("long.mp4"), QSize(48, 28), 4.4);
        originals_->plainSong =
            make.taggedMp3(QStringLiteral("plain.mp3"),
                           {QStringLiteral("title=Plain Song"), QStringLiteral("artist=Bob")}, 3);
        // An intermediate file, kept only as the audio input for coverSong. The track tag is
        // written as "2/9" so that a test can see the number split from the total.
        const QString tagged =
            make.taggedMp3(QStringLiteral("tagged.mp3"),
                           {QStringLiteral("title=Green Song"), QStringLiteral("artist=Ann"),
                            QStringLiteral("album=Leaves"), QStringLiteral("track=2/9")},
                           3);
        // The lavfi colour source generates the picture without an input file, and one frame is
        // enough for a still PNG.
        const QString cover =
            make.make(QStringLiteral("cover.png"),
                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("color=c=green:s=300x300:d=1"), QStringLiteral("-frames:v"),
                       QStringLiteral("1")});
        // Both inputs are mapped whole, so the result has the tagged audio and the picture as a
        // second stream. Copying the streams avoids another encode, and the attached_pic
        // disposition marks the image as cover art instead of ordinary video.
        originals_->coverSong = make.make(
            QStringLiteral("cover.mp3"),
            {QStringLiteral("-i"), tagged, QStringLiteral("-i"), cover, QStringLiteral("-map"),
             QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"),
             QStringLiteral("copy"), QStringLiteral("-id3v2_version"), QStringLiteral("3"),
             QStringLiteral("-disposition:v"), QStringLiteral("attached_pic")});
    }
    static void TearDownTestSuite() { originals_.reset(); }

    void SetUp() override {
        // An empty path means that ffmpeg failed. The fatal assertion keeps the test body from
        // running against files that do not exist.
        for (const QString* made :
             {&originals_->shortClip, &originals_->middleClip, &originals_->longClip,
              &originals_->coverSong, &originals_->plainSong}) {
            ASSERT_FALSE(made->isEmpty()) << "ffmpeg could not make the fixtures";
        }
        ASSERT_TRUE(root_.isValid());
        // The freedesktop trash lives in the data folder, which Qt's test mode would replace.
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        // The trash then resolves to share/Trash under root_, where the deletion tests look for
        // it, and the user's own trash stays untouched.
        qputenv("XDG_DATA_HOME", QFile::encodeName(at(QStringLiteral("share"))));
        QStandardPaths::setTestModeEnabled(false);

        // Clears whatever static state an earlier test left before this test's settings go in. The
        // order matters: reset first, then the overrides, then the host end of the channel, and
        // only then init with the app end.
        DesktopMedia::resetForTesting();
        DesktopMedia::setActiveForTesting(true);
        DesktopMedia::setCacheFolderForTesting(at(QStringLiteral("cache")));
        host_ = std::make_unique<DesktopChannelHost>(
            pair_.host(), std::make_shared<SystemShellServices>(), window_);
        DesktopMedia::init({}, pair_.app());
        // These are the only folders named for scanning. They need not exist yet, because the
        // files are placed by the test body.
        ASSERT_TRUE(
            prefs_->setStringList(DesktopMediaKeys::kVideoFolders, {at(QStringLiteral("Videos"))}));
        ASSERT_TRUE(
            prefs_->setStringList(DesktopMediaKeys::kMusicFolders, {at(QStringLiteral("Music"))}));
    }

    void TearDown() override {
        // Drops the test's opener, whose lambda may hold references to local variables of a test
        // body that has already ended.
        UrlLauncher::setOpenerForTesting({});
        // DesktopMedia lets go of the channel before the host that answers on it is destroyed.
        DesktopMedia::resetForTesting();
        host_.reset();
        QStandardPaths::setTestModeEnabled(true);
        // A variable that was unset before comes back as an empty one, which the XDG rules treat
        // the same way.
        qputenv("XDG_DATA_HOME", previousDataHome_);
    }

    // Joins the path only; neither the file nor its parent folders are created.
    QString at(const QString& relative) const { return root_.filePath(relative); }

    // Copies an original to the relative path with the given modification time.
    QString place(const QString& original, const QString& relative, qint64 modifiedSeconds) {
        // The returned path doubles as the asset id: tests compare it directly with the ids the
        // service reports.
        return testing_support::placeCopy(original, at(relative), modifiedSeconds);
    }

    // Videos/Alpha/b_clip.mp4 (3 s, newest), Videos/Alpha/A_clip.mkv (1 s, oldest),
    // Videos/beta/c_clip.mp4 (4 s); Music/cover.mp3 and Music/Album/plain.mp3.
    void makeLibrary() {
        // The three times are far apart, so the date order is unambiguous: 1700000000 for b,
        // 1650000000 for c, 1600000000 for A. That differs from the name order A, b, c, so a list
        // sorted by name cannot pass for one sorted by date.
        b_ = place(originals_->middleClip, QStringLiteral("Videos/Alpha/b_clip.mp4"), 1700000000);
        a_ = place(originals_->shortClip, QStringLiteral("Videos/Alpha/A_clip.mkv"), 1600000000);
        c_ = place(originals_->longClip, QStringLiteral("Videos/beta/c_clip.mp4"), 1650000000);
        coverSong_ = place(originals_->coverSong, QStringLiteral("Music/cover.mp3"), 1600000000);
        plainSong_ =
            place(originals_->plainSong, QStringLiteral("Music/Album/plain.mp3"), 1500000000);
    }

    // Each video is a favourite, recent, in one playlist and has a bookmark.
    void rememberEverywhere(const QStringList& ids) {
        runTask(FavoritesStore::addAll(ids));
        for (const QString& id : ids) {
            runTask(RecentStore::recordOpened(id, QFileInfo(id).fileName()));
            runTask(VideoMemoryStore::addBookmark(id, VideoMemoryStore::Position(4000)));
        }
        // The id is kept in the fixture because rememberedIn needs it to find this playlist again.
        playlist_ = runTask(PlaylistStore::videos().create(QStringLiteral("All"))).id;
        runTask(PlaylistStore::videos().addVideos(playlist_, ids));
    }

    // Where each store still knows the video.
    QStringList rememberedIn(const QString& id) const {
        // Needs rememberEverywhere to have run first, since the playlist lookup below uses the id
        // it stored. Stores are appended in a fixed order, so callers can compare the list
        // exactly; an empty list means every one of the four has forgotten the video.
        QStringList stores;
        if (FavoritesStore::all().contains(id)) {
            stores << QStringLiteral("favourites");
        }
        // Held in a local so that both iterators passed to any_of belong to the same list.
        const auto recents = RecentStore::all();
        if (std::any_of(recents.cbegin(), recents.cend(),
                        [&](const RecentEntry& entry) { return entry.assetId == id; })) {
            stores << QStringLiteral("recents");
        }
        if (PlaylistStore::videos().byId(playlist_)->items.contains(id)) {
            stores << QStringLiteral("playlists");
        }
        if (!VideoMemoryStore::bookmarksFor(id).isEmpty()) {
            stores << QStringLiteral("memory");
        }
        return stores;
    }

    // Keeps the order of the assets, so comparing the result also checks how the service sorted
    // them.
    static QStringList idsOf(const QList<MediaAssetPtr>& assets) {
        QStringList ids;
        for (const auto& asset : assets) {
            ids.append(asset->id);
        }
        return ids;
    }

    // Shared by the derived parameterised fixture too. GoogleTest runs the suite set-up and
    // tear-down for each suite separately, so the originals are made again for that one after
    // being released here, or the other way round.
    static inline std::unique_ptr<Originals> originals_;
    QTemporaryDir root_;
    QByteArray previousDataHome_;
    testing_support::TemporaryPreferences prefs_;
    engine::LocalMessengerPair pair_;
    testing_support::FakeWindowControl window_;
    // Declared after pair_ and window_, from which it is built, so it is also destroyed before
    // them if TearDown has not already released it.
    std::unique_ptr<DesktopChannelHost> host_;
    // Empty until makeLibrary fills them; each is both a file path and an asset id.
    QString a_, b_, c_, coverSong_, plainSong_;
    QString playlist_;
};

TEST_F(LibraryDesktopTest, ListsTheScannedVideosNewestFirstWithWhatTheProbeSaid) {
    makeLibrary();
    const auto videos = runTask(LibraryService::fetchAllVideos());
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(idsOf(videos), (QStringList{b_, c_, a_}));
    const MediaAsset& middle = *videos[0];
    EXPECT_EQ(middle.title, QStringLiteral("b_clip.mp4"));
    EXPECT_EQ(middle.kind, MediaKind::Video);
    // Durations are rounded to the nearest second: 2.8 gives 3, 4.4 gives 4 and 1.2 gives 1.
    // Cutting off the fraction would give 2 here, and rounding up would give 5 for the longest
    // clip.
    EXPECT_EQ(middle.durationSeconds, 3);
    EXPECT_EQ(middle.width, 64);
    EXPECT_EQ(middle.height, 36);
    // The creation time reported is the modification time that place gave the copy.
    EXPECT_EQ(middle.createdSeconds, 1700000000);
    // The full folder path, ending in a slash, unlike a folder's id, which has none.
    EXPECT_EQ(middle.relativePath, at(QStringLiteral("Videos/Alpha/")));
    EXPECT_EQ(videos[1]->durationSeconds, 4);
    EXPECT_EQ(videos[2]->durationSeconds, 1);
    EXPECT_EQ(runTask(videos[2]->mediaUrl()), QUrl::fromLocalFile(a_).toString());
}

TEST_F(LibraryDesktopTest, GroupsTheVideosIntoFoldersWithTheirCountsAndSizes) {
    makeLibrary();
    const auto sizes = runTask(LibraryService::fetchVideoSizes());
    EXPECT_EQ(sizes.size(), 3);
    for (const QString& path : {a_, b_, c_}) {
        // The default of -1 can never equal a file size, so a path missing from the map fails
        // instead of passing as zero.
        EXPECT_EQ(sizes.value(path, -1), QFileInfo(path).size()) << qPrintable(path);
    }
    const auto folders = runTask(LibraryService::fetchFolders());
    // Only folders that hold videos directly are listed: Videos itself contains just the two
    // subfolders and does not appear.
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0]->name, QStringLiteral("Alpha"));
    EXPECT_EQ(folders[0]->id, at(QStringLiteral("Videos/Alpha")));
    EXPECT_EQ(folders[1]->name, QStringLiteral("beta"));
    const auto alpha = runTask(LibraryService::fetchFolderVideos(folders[0]));
    const auto beta = runTask(LibraryService::fetchFolderVideos(folders[1]));
    EXPECT_EQ(runTask(folders[0]->assetCount()), 2);
    EXPECT_EQ(idsOf(alpha), (QStringList{b_, a_}));
    EXPECT_EQ(idsOf(beta), QStringList{c_});
    // Adds up the sizes by asset id, which works only if the size map and the folder listing use
    // the same ids.
    qint64 alphaBytes = 0;
    for (const auto& asset : alpha) {
        alphaBytes += sizes.value(asset->id);
    }
    EXPECT_EQ(alphaBytes, QFileInfo(a_).size() + QFileInfo(b_).size());
    // Hiding a folder is expressed by its id and must yield the ids of the videos inside it, here
    // both clips of Alpha and not the one in beta.
    EXPECT_THAT(runTask(LibraryService::fetchHiddenAssetIds(folders, {folders[0]->id})),
                UnorderedElementsAre(a_, b_));
}

TEST_F(LibraryDesktopTest, EachFolderPathIsItsFirstVideosFolderAndNothingWasCreated) {
    makeLibrary();
    const auto folders = runTask(LibraryService::fetchFolders());
    const QHash<QString, QString> paths = runTask(FileOpsService::folderPaths(folders));
    // The keys are folder ids without a trailing slash; the values are taken from the videos and
    // carry one.
    EXPECT_EQ(paths, (QHash<QString, QString>{
                         {at(QStringLiteral("Videos/Alpha")), at(QStringLiteral("Videos/Alpha/"))},
                         {at(QStringLiteral("Videos/beta")), at(QStringLiteral("Videos/beta/"))}}));
    // The environment used by the home screen must give the same answer as the file operations
    // service.
    AppLibraryEnvironment environment;
    EXPECT_EQ(runTask(environment.folderPaths(folders)), paths);
    // Folders that the scan merely found do not count as created.
    EXPECT_TRUE(runTask(environment.createdFolders()).isEmpty());
}

struct DesktopOrderCase {
    const char* name;
    LibrarySortOrder order;
    // The videos by their letter; '*' for the orders whose answer the file sizes decide.
    const char* letters;
};

// Inherits the whole fixture, so each sort order runs against a freshly placed library.
class LibraryDesktopOrder : public LibraryDesktopTest,
                            public ::testing::WithParamInterface<DesktopOrderCase> {};

TEST_P(LibraryDesktopOrder, SortsTheScannedVideos) {
    makeLibrary();
    QList<MediaAssetPtr> videos = runTask(LibraryService::fetchAllVideos());
    const auto sizes = runTask(LibraryService::fetchVideoSizes());
    // Sorts the list in place. The sizes are passed in separately and matter to the two size
    // orders.
    LibrarySortOrderLabel::sort(GetParam().order, videos, sizes);

    // The keys match the first letter of each file name, including the capital A. A letter not in
    // the map would give an empty path and fail the comparison.
    const QMap<QChar, QString> byLetter{{u'A', a_}, {u'b', b_}, {u'c', c_}};
    QStringList expected;
    const QString letters = QString::fromUtf8(GetParam().letters);
    if (letters == u"*") {
        // The sizes come from the encoder; the file system says what they are.
        expected = {a_, b_, c_};
        std::sort(expected.begin(), expected.end(), [](const QString& x, const QString& y) {
            return QFileInfo(x).size() < QFileInfo(y).size();
        });
        // Two equal sizes would leave the expected order undecided. After sorting, comparing
        // neighbours is enough to show that all three differ.
        ASSERT_NE(QFileInfo(expected[0]).size(), QFileInfo(expected[1]).size());
        ASSERT_NE(QFileInfo(expected[1]).size(), QFileInfo(expected[2]).size());
        // The list was built smallest first, so only the largest-first case needs turning round.
        if (GetParam().order == LibrarySortOrder::sizeLargest) {
            std::reverse(expected.begin(), expected.end());
        }
    } else {
        // For example, "bcA" becomes b_, c_, a_.
        for (const QChar letter : letters) {
            expected.append(byLetter.value(letter));
        }
    }
    EXPECT_EQ(idsOf(videos), expected);
}

// The letters follow from makeLibrary: the dates give b, c, A from newest to oldest, and the
// rounded durations 4, 3 and 1 give c, b, A from longest to shortest.
INSTANTIATE_TEST_SUITE_P(
    Orders, LibraryDesktopOrder,
    ::testing::Values(DesktopOrderCase{"DateNewest", LibrarySortOrder::dateNewest, "bcA"},
                      DesktopOrderCase{"DateOldest", LibrarySortOrder::dateOldest, "Acb"},
                      DesktopOrderCase{"NameAZ", LibrarySortOrder::nameAZ, "Abc"},
                      DesktopOrderCase{"NameZA", LibrarySortOrder::nameZA, "cbA"},
                      DesktopOrderCase{"DurationLongest", LibrarySortOrder::durationLongest, "cbA"},
                      DesktopOrderCase{"DurationShortest", LibrarySortOrder::durationShortest,
                                       "Abc"},
                      DesktopOrderCase{"SizeLargest", LibrarySortOrder::sizeLargest, "*"},
                      DesktopOrderCase{"SizeSmallest", LibrarySortOrder::sizeSmallest, "*"}),
    testing_support::CaseName{});

TEST_F(LibraryDesktopTest, SongsComeWithTheirTagsAndTheirOwnAlbumArt) {
    makeLibrary();
    const auto infos = runTask(LibraryService::fetchAudioInfo());
    // The map is keyed by file path, and the song in the Album subfolder is found as well as the
    // one directly in Music.
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos.value(coverSong_).title, QStringLiteral("Green Song"));
    EXPECT_EQ(infos.value(coverSong_).album, QStringLiteral("Leaves"));
    // Only the part before the slash of "2/9" is the track number.
    EXPECT_EQ(infos.value(coverSong_).track, 2);
    EXPECT_EQ(infos.value(plainSong_).artist, QStringLiteral("Bob"));
    EXPECT_THAT(idsOf(LibraryService::songsFrom(infos)),
                UnorderedElementsAre(coverSong_, plainSong_));

    // The embedded picture is 300x300, so a limit of 120 forces it to be scaled down.
    const auto art = runTask(LibraryService::albumArt(coverSong_, 120));
    // Fatal, because the optional is dereferenced on the next line.
    ASSERT_TRUE(art);
    const QImage picture = QImage::fromData(*art, "JPEG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_LE(std::max(picture.width(), picture.height()), 120);
    EXPECT_GT(picture.width(), 0);
    // ffmpeg's "green" is 0, 128, 0. The wide limits leave room for the small colour shifts of
    // scaling and JPEG, while still telling this picture from a grey or red one.
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_GT(middle.green(), 100);
    EXPECT_LT(middle.red(), 60);
    // A song without a picture gives an empty result, not the art of another song.
    EXPECT_FALSE(runTask(LibraryService::albumArt(plainSong_, 120)));
}

TEST_F(LibraryDesktopTest, AnAssetIsFoundByItsPathAndAMissingFileIsNone) {
    makeLibrary();
    runTask(LibraryService::fetchAllVideos());
    const MediaAssetPtr found = runTask(LibraryService::assetById(c_));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->durationSeconds, 4);
    // The path lies inside a scanned folder, but no file was ever placed there; the answer is an
    // empty pointer.
    EXPECT_FALSE(runTask(LibraryService::assetById(at(QStringLiteral("Videos/none.mp4")))));
}

TEST_F(LibraryDesktopTest, DeletedVideosGoToTheTrashAndEveryStoreForgetsThem) {
    makeLibrary();
    runTask(LibraryService::fetchAllVideos());
    rememberEverywhere({a_, b_, c_});

    // The result names the videos that were really deleted, in the order they were asked for.
    EXPECT_EQ(runTask(LibraryService::deleteVideos({b_, a_})), (QStringList{b_, a_}));

    // The freedesktop layout keeps trashed files in Trash/files under the data folder. The trash
    // starts empty, so the files keep their names.
    const QString trash = at(QStringLiteral("share/Trash/files/"));
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("b_clip.mp4")));
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("A_clip.mkv")));
    EXPECT_FALSE(QFile::exists(a_));
    EXPECT_FALSE(QFile::exists(b_));
    // On failure the message lists the stores that still know the video.
    EXPECT_TRUE(rememberedIn(a_).isEmpty()) << rememberedIn(a_).join(u' ').toStdString();
    EXPECT_TRUE(rememberedIn(b_).isEmpty()) << rememberedIn(b_).join(u' ').toStdString();
    // The video that was not deleted is the control: clearing whole stores instead of single
    // entries would fail here.
    EXPECT_THAT(rememberedIn(c_), ElementsAre(u"favourites", u"recents", u"playlists", u"memory"));
    EXPECT_EQ(idsOf(runTask(LibraryService::fetchAllVideos())), QStringList{c_});
}

TEST_F(LibraryDesktopTest, AVideoThatCannotBeTrashedStaysEverywhereAndIsLeftOut) {
    // Root may rename out of a read-only folder; an ordinary user may not.
    if (testing_support::rerunUnprivileged()) {
        return;
    }
    makeLibrary();
    // Must be placed before the folder loses its write permission, or the copy itself would fail.
    const QString locked =
        place(originals_->shortClip, QStringLiteral("Videos/locked/kept.mkv"), 1600000000);
    // Read and execute let the scan list and probe the file, but moving it out needs write
    // permission on its folder.
    ASSERT_TRUE(QFile::setPermissions(at(QStringLiteral("Videos/locked")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    runTask(LibraryService::fetchAllVideos());
    rememberEverywhere({b_, locked});

    // One video that can be trashed and one that cannot go in the same call, to show that the
    // failure of one does not stop or undo the other.
    const QStringList deleted = runTask(LibraryService::deleteVideos({b_, locked}));
    // Write permission is given back at once, because the temporary folder could not remove the
    // file otherwise.
    QFile::setPermissions(at(QStringLiteral("Videos/locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(deleted, QStringList{b_});
    EXPECT_TRUE(QFile::exists(locked));
    EXPECT_THAT(rememberedIn(locked),
                ElementsAre(u"favourites", u"recents", u"playlists", u"memory"));
    EXPECT_TRUE(rememberedIn(b_).isEmpty());
    // Checks membership only, since the other clips of the library are still listed too.
    EXPECT_TRUE(idsOf(runTask(LibraryService::fetchAllVideos())).contains(locked));
}

TEST_F(LibraryDesktopTest, DeletedSongsGoToTheTrashWithoutTouchingTheVideoStores) {
    makeLibrary();
    runTask(LibraryService::fetchAudioInfo());
    // A song id is put among the video favourites on purpose: if deleting songs ran the clean-up
    // used for videos, this entry would disappear.
    runTask(FavoritesStore::addAll({plainSong_}));
    EXPECT_EQ(runTask(LibraryService::deleteSongs({plainSong_})), QStringList{plainSong_});
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("share/Trash/files/plain.mp3"))));
    EXPECT_THAT(FavoritesStore::all(), ElementsAre(plainSong_));
}

TEST_F(LibraryDesktopTest, OpensAScannedVideoInTheDesktopsProgramByItsFileUrl) {
    makeLibrary();
    const auto videos = runTask(LibraryService::fetchAllVideos());
    QList<QUrl> opened;
    bool accept = true;
    // Stands in for the desktop: it records each URL and answers with the current value of accept,
    // which is captured by reference so the test can change it between calls.
    UrlLauncher::setOpenerForTesting([&](const QUrl& url) {
        opened.append(url);
        return accept;
    });
    EXPECT_TRUE(runTask(LibraryService::openExternally(videos.first())));
    accept = false;
    // The launcher's refusal must reach the caller as false.
    EXPECT_FALSE(runTask(LibraryService::openExternally(videos.first())));
    // The first video is the newest, b_. Exactly two entries show that each call asked the
    // launcher once, with no second try after the refusal.
    EXPECT_THAT(opened, ElementsAre(QUrl::fromLocalFile(b_), QUrl::fromLocalFile(b_)));
}

} // namespace
