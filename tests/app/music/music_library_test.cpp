// The music library over the real desktop source: DesktopMedia scanning ffmpeg-made tagged MP3s
// and asking the real host side of the desktop channel (the FFmpeg probe) over an in-process
// messenger pair, with a controller that records what the library hands it.

#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/stores/playlist_store.h"
#include "app/music/music_favorites_store.h"
#include "app/music/music_library.h"
#include "app/music/music_play_count_store.h"
#include "app/music/music_prefs.h"
#include "app/music/music_recent_store.h"
#include "app/music/music_resume_store.h"

#include "host/desktop_channel_host.h"
#include "host/platform/system_shell_services.h"

#include "engine/local_messenger_pair.h"

#include "qt_print.h"
#include "recording_controller.h"

#include "support/fake_window_control.h"
#include "support/media_fixtures.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;
using ::testing::UnorderedElementsAre;
using testing_support::MediaFixtures;
using testing_support::runTask;

// The songs, made once for the whole suite, by their place under the music folder. The modified
// time (the date added) grows down the list.
struct Made {
    // Path relative to the music folder; the copy made for the suite has the same relative path
    // under originals_.
    QString place;
    // Written as key=value pairs for the tagged copy; an empty list leaves the song without a
    // title, so its file name has to serve.
    QStringList tags;
    // True for a copy of the 29-second source, false for the 30-second one.
    bool short29 = false;
};

// Built on the first call and shared afterwards, so the suite's setup and each test's setup walk
// the same songs in the same order.
const QList<Made>& made() {
    static const QList<Made> songs{
        {u"Leaves/d1t1.mp3"_s,
         {u"title=First"_s, u"artist=Ann"_s, u"album=Leaves"_s, u"disc=1/2"_s, u"track=1"_s,
          u"genre=Folk"_s}},
        {u"Leaves/d1t12.mp3"_s,
         {u"title=Twelfth"_s, u"artist=Ann"_s, u"album=Leaves"_s, u"disc=1/2"_s, u"track=12"_s,
          u"genre=Folk"_s}},
        {u"Leaves/d2t1.mp3"_s,
         {u"title=Second"_s, u"artist=Ann"_s, u"album=Leaves"_s, u"disc=2/2"_s, u"track=1"_s,
          u"genre=Folk"_s}},
        {u"Mixed/duo.mp3"_s,
         {u"title=Duet"_s, u"artist=Ann feat. Bob"_s, u"album=Guests"_s, u"genre=Rock; Pop"_s}},
        {u"Mixed/short.mp3"_s, {u"title=Short"_s, u"artist=Cat"_s}, true},
        {u"Mixed/exact.mp3"_s, {u"title=Exact"_s, u"artist=Cat"_s}},
        {u"Voice Notes/memo.mp3"_s, {u"title=Memo"_s}},
        {u"untagged.mp3"_s, {}},
    };
    return songs;
}

// Making MP3s is slow, so the suite does it once into originals_, and each test copies them into
// its own music folder. A load then goes from library_ through DesktopMedia and the messenger pair
// to the real host, which probes the files. Expected counts start from the eight songs of made(),
// of which Short and Memo are hidden by default.
class MusicLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        originals_ = std::make_unique<QTemporaryDir>();
        MediaFixtures make(originals_->path());
        const QString thirty = make.silentMp3(u"thirty.mp3"_s, 30);
        const QString short29 = make.silentMp3(u"short.mp3"_s, 29);
        QList<MediaFixtures::TaggedCopy> copies[2];
        for (const Made& song : made()) {
            // The flag serves as an index: false puts the song in copies[0], made from the
            // 30-second file, and true in copies[1], made from the 29-second one.
            copies[song.short29].append({song.place, song.tags});
        }
        const bool madeAll = !thirty.isEmpty() && !short29.isEmpty() &&
                             !make.taggedCopies(thirty, copies[0]).isEmpty() &&
                             !make.taggedCopies(short29, copies[1]).isEmpty();
        if (!madeAll) {
            // A null originals_ is the sign of failure that SetUp asserts on, so each test fails
            // with a clear message instead of missing files.
            originals_.reset();
        }
    }
    static void TearDownTestSuite() { originals_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(originals_) << "ffmpeg could not make the songs";
        ASSERT_TRUE(root_.isValid());
        DesktopMedia::resetForTesting();
        DesktopMedia::setActiveForTesting(true);
        // The cache lies in the test's own temporary folder, so no scan result carries over from
        // one test to the next.
        DesktopMedia::setCacheFolderForTesting(at(u"cache"_s));
        // Every load scans again.
        DesktopMedia::setClockForTesting([this] { return now_ += 60000; });
        host_ = std::make_unique<DesktopChannelHost>(
            pair_.host(), std::make_shared<SystemShellServices>(), window_);
        DesktopMedia::init({}, pair_.app());
        ASSERT_TRUE(prefs_->setStringList(DesktopMediaKeys::kMusicFolders, {music()}));
        ASSERT_TRUE(prefs_->setStringList(DesktopMediaKeys::kVideoFolders, {}));
        // The resume store is reached through static calls and would otherwise carry positions
        // between tests.
        MusicResumeStore::resetForTesting();
        qint64 modified = 1'600'000'000;
        for (const Made& song : made()) {
            // Times rise by 1000 seconds per song: the first gets 1600001000 and the eighth
            // 1600008000. The last-added order is therefore the reverse of made().
            place(song.place, modified += 1000);
        }
    }

    void TearDown() override {
        MusicResumeStore::resetForTesting();
        DesktopMedia::resetForTesting();
        host_.reset();
    }

    QString at(const QString& relative) const { return root_.filePath(relative); }
    QString music() const { return at(u"Music"_s); }
    QString song(const QString& place) const { return QDir(music()).filePath(place); }

    // Copies one original into the music folder and sets its modified time. The folder has to
    // exist before the copy, and the time is set last because writing the file would change it.
    void place(const QString& relative, qint64 modifiedSeconds) {
        const QString path = song(relative);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::copy(QDir(originals_->path()).filePath(relative), path));
        QFile file(path);
        // QFile can set a file time only while the file is open.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(modifiedSeconds),
                                     QFile::FileModificationTime));
    }

    void load() { runTask(library_.load(), 60s); }

    // The songs' titles, as the library names them.
    QStringList titles(const QList<MediaAssetPtr>& songs) const {
        QStringList out;
        for (const MediaAssetPtr& asset : songs) {
            // A song without a title shows as "?", so it fails the comparison visibly instead of
            // vanishing from the list.
            out.append(library_.titleOf(*asset).value_or(u"?"_s));
        }
        return out;
    }
    // Each group as "name: titles".
    QStringList groups(const QList<SongGroup>& list) const {
        QStringList out;
        for (const SongGroup& group : list) {
            out.append(group.name + u": "_s + titles(group.songs).join(u", "_s));
        }
        return out;
    }

    // Static, so it outlives the fixture object that GoogleTest creates anew for each test.
    static inline std::unique_ptr<QTemporaryDir> originals_;
    QTemporaryDir root_;
    testing_support::TemporaryPreferences prefs_;
    engine::LocalMessengerPair pair_;
    testing_support::FakeWindowControl window_;
    std::unique_ptr<DesktopChannelHost> host_;
    qint64 now_ = 0;
    RecordingController controller_;
    // Declared last, so it is destroyed first, while the controller and the messenger pair still
    // exist.
    MusicLibrary library_;
};

TEST_F(MusicLibraryTest, LoadsTheTaggedSongsAndLeavesOutShortSongsAndRecordings) {
    // A library counts as loading from its construction, before any load was asked for.
    EXPECT_TRUE(library_.loading());
    load();
    EXPECT_FALSE(library_.loading());
    EXPECT_FALSE(library_.denied());
    EXPECT_EQ(library_.allSongs().size(), 8);
    // Six of eight remain, in title order. Short is 29 seconds long and Memo lies in Voice Notes,
    // while Exact shows that a song of exactly 30 seconds stays.
    EXPECT_EQ(titles(library_.songs()), (QStringList{u"Duet"_s, u"Exact"_s, u"First"_s, u"Second"_s,
                                                     u"Twelfth"_s, u"untagged"_s}));
    EXPECT_EQ(library_.hiddenCount(), 2);

    // The options act on the songs already loaded: each one switched off brings one song back
    // without another load.
    library_.setHideShort(false);
    EXPECT_TRUE(titles(library_.songs()).contains(u"Short"_s));
    EXPECT_EQ(library_.hiddenCount(), 1);
    library_.setHideRecordings(false);
    EXPECT_TRUE(titles(library_.songs()).contains(u"Memo"_s));
    EXPECT_EQ(library_.hiddenCount(), 0);
    // The options are stored and read by the next load.
    EXPECT_FALSE(MusicPrefs::hideShort());
    library_.setSort(MusicSort::durationShortest);
    load();
    EXPECT_EQ(library_.songs().size(), 8);
    // At 29 seconds Short comes before the 30-second songs, which shows that the sort and both
    // options survived the load.
    EXPECT_EQ(titles(library_.songs()).first(), u"Short"_s);
}

TEST_F(MusicLibraryTest, GroupsByAlbumArtistGenreAndFolder) {
    load();
    // Album songs follow disc, then track: First is 1/1, Twelfth 1/12 and Second 2/1. Sorting by
    // title would put Second before Twelfth, and comparing tracks without discs would put Second
    // before Twelfth as well. The unknown group comes last.
    EXPECT_THAT(groups(library_.albums()),
                ElementsAre(u"Guests: Duet"_s, u"Leaves: First, Twelfth, Second"_s,
                            u"Unknown album: Exact, untagged"_s));
    EXPECT_EQ(library_.albums()[1].subtitle, u"Ann"_s);
    // The unknown album holds Exact by Cat and a song with no artist; the missing artist adds
    // nothing to the subtitle.
    EXPECT_EQ(library_.albums()[2].subtitle, u"Cat"_s);
    // With splitting off, "Ann feat. Bob" is one artist of its own, and Duet does not appear under
    // Ann.
    EXPECT_THAT(groups(library_.artists()),
                ElementsAre(u"Ann: First, Twelfth, Second"_s, u"Ann feat. Bob: Duet"_s,
                            u"Cat: Exact"_s, u"Unknown artist: untagged"_s));
    // The tag "Rock; Pop" holds two genres, so Duet is listed under both. Unlike albums, genres
    // list their songs by title.
    EXPECT_THAT(groups(library_.genres()),
                ElementsAre(u"Folk: First, Second, Twelfth"_s, u"Pop: Duet"_s, u"Rock: Duet"_s,
                            u"Unknown genre: Exact, untagged"_s));
    // Hidden songs do not count here either: Short is missing from Mixed, and Voice Notes has no
    // group because its one song is hidden. The untagged song lies directly in the music folder
    // and takes that folder's name.
    EXPECT_THAT(groups(library_.folders()),
                ElementsAre(u"Leaves: First, Second, Twelfth"_s, u"Mixed: Duet, Exact"_s,
                            u"Music: untagged"_s));
    EXPECT_EQ(library_.folders()[1].subtitle, song(u"Mixed/"_s));
}

TEST_F(MusicLibraryTest, SplittingArtistsRebuildsEveryGroupingWithoutALoad) {
    load();
    // This copy shares the list's data and keeps it alive, so a rebuilt list cannot land on the
    // same address and the pointer comparisons below are reliable.
    const QList<SongGroup> albums = library_.albums();
    // Kept until something changes.
    EXPECT_EQ(library_.albums().constData(), albums.constData());
    const int infoUpdates = controller_.infoUpdates.size();
    library_.setSplitArtists(true);
    // Duet now counts for both Ann and Bob, and the joint artist is gone.
    EXPECT_THAT(groups(library_.artists()),
                ElementsAre(u"Ann: Duet, First, Twelfth, Second"_s, u"Bob: Duet"_s, u"Cat: Exact"_s,
                            u"Unknown artist: untagged"_s));
    EXPECT_NE(library_.albums().constData(), albums.constData());
    // Splitting changes the groups but not the songs' rows, so the controller is handed nothing
    // new.
    EXPECT_EQ(controller_.infoUpdates.size(), infoUpdates);
    EXPECT_TRUE(MusicPrefs::splitArtists());
    library_.setSplitArtists(false);
    EXPECT_EQ(library_.artists().size(), 4);
    EXPECT_EQ(library_.artists()[1].name, u"Ann feat. Bob"_s);
}

TEST_F(MusicLibraryTest, EveryValueOfATagReachesTheGroupsAndGenreNumbersReadAsNames) {
    // mutagen writes the tags over a copy of an untagged 30-second song.
    const QString base = QDir(originals_->path()).filePath(u"thirty.mp3"_s);
    QDir().mkpath(song(u"Tagged"_s));
    // Each name both tells the script which tags to write and becomes the name of the file it
    // makes.
    for (const QString& name :
         {u"rows_v24"_s, u"rows_v23"_s, u"rows_v23_genre_code"_s, u"rows_v23_genre_refined"_s}) {
        QProcess oracle;
        oracle.start(u"/usr/bin/python3"_s, {QStringLiteral(ID3_ORACLE), u"make"_s, name, base,
                                             song(u"Tagged/"_s + name + u".mp3"_s)});
        // Checked inside the loop, so a script that fails or hangs is reported with its own name
        // and error output.
        ASSERT_TRUE(oracle.waitForFinished(60000) && oracle.exitCode() == 0)
            << name.toStdString() << ": " << oracle.readAllStandardError().toStdString();
    }
    library_.setSplitArtists(true);
    load();
    // Only some groups are named because the suite's usual songs form others too. Many Four under
    // both Ann and Bob shows that more than the first artist value was read.
    EXPECT_THAT(
        groups(library_.artists()),
        IsSupersetOf({u"Ann: Many Four, Duet, First, Twelfth, Second"_s, u"Bob: Many Four, Duet"_s,
                      u"Cy: Many Three"_s, u"Di: Many Three"_s}));
    EXPECT_THAT(groups(library_.genres()), IsSupersetOf({u"Pop: Duet, Many Four, Many Three"_s,
                                                         u"Rock: Code, Duet, Many Four, Refined"_s,
                                                         u"ジャズ: Many Four, Many Three"_s}));
    // ID3v2.3 writes genre numbers in parentheses, as in "(17)", so a parenthesis left in a name
    // would be a number that was not translated.
    for (const SongGroup& genre : library_.genres()) {
        EXPECT_FALSE(genre.name.contains(u'(')) << genre.name.toStdString();
    }
}

TEST_F(MusicLibraryTest, AnExcludedFolderLeavesSongsAndGroupsButNotRecentSongsOrPlaylists) {
    load();
    const QString duet = song(u"Mixed/duo.mp3"_s);
    library_.notePlayed(duet);
    const Playlist list = runTask(PlaylistStore::music().create(u"Mix"_s));
    runTask(library_.addToPlaylist(list.id, {duet}));

    // The excluded path ends in a slash, the same form a folder group gives as its subtitle.
    library_.setFolderExcluded(song(u"Mixed/"_s), true);
    EXPECT_EQ(titles(library_.songs()),
              (QStringList{u"First"_s, u"Second"_s, u"Twelfth"_s, u"untagged"_s}));
    // Duet and Exact join Short and Memo. Short is now hidden for two reasons, its length and its
    // folder, but counts once, so 8 - 4 leaves the four songs above.
    EXPECT_EQ(library_.hiddenCount(), 4);
    EXPECT_THAT(groups(library_.albums()),
                ElementsAre(u"Leaves: First, Twelfth, Second"_s, u"Unknown album: untagged"_s));
    EXPECT_THAT(groups(library_.artists()),
                ElementsAre(u"Ann: First, Twelfth, Second"_s, u"Unknown artist: untagged"_s));
    EXPECT_THAT(groups(library_.genres()),
                ElementsAre(u"Folk: First, Second, Twelfth"_s, u"Unknown genre: untagged"_s));
    EXPECT_EQ(library_.folders().size(), 2);
    // Recent songs and playlists look their ids up among all loaded songs, not among the visible
    // ones, so Duet is still found.
    EXPECT_EQ(titles(library_.recentSongs()), QStringList{u"Duet"_s});
    EXPECT_EQ(titles(library_.songsOf(*library_.playlist(list.id))), QStringList{u"Duet"_s});
    EXPECT_EQ(MusicPrefs::excludedFolders(), QSet<QString>{song(u"Mixed/"_s)});

    // Kept by the next load; an empty path changes nothing.
    load();
    library_.setFolderExcluded(QString(), true);
    EXPECT_EQ(library_.songs().size(), 4);
    library_.setFolderExcluded(song(u"Mixed/"_s), false);
    // Lifting the exclusion brings back Duet and Exact; Short stays hidden for its length, which
    // makes six and not seven.
    EXPECT_EQ(library_.songs().size(), 6);
    EXPECT_TRUE(MusicPrefs::excludedFolders().isEmpty());
}

TEST_F(MusicLibraryTest, SmartListsFollowPlaysFavouritesAndDatesAdded) {
    load();
    const QString first = song(u"Leaves/d1t1.mp3"_s);
    const QString exact = song(u"Mixed/exact.mp3"_s);
    const QString memo = song(u"Voice Notes/memo.mp3"_s);
    // The plays are interleaved on purpose: Exact is played three times and last, First and Memo
    // once each, so order by count and order by time can be told apart.
    for (const QString& id : {first, exact, exact, memo, exact}) {
        library_.notePlayed(id);
    }
    // Memo has as many plays as First but is a hidden recording, so this list leaves it out.
    EXPECT_EQ(titles(library_.mostPlayedSongs()), (QStringList{u"Exact"_s, u"First"_s}));
    // Recent songs keep a hidden one.
    EXPECT_EQ(titles(library_.recentSongs()), (QStringList{u"Exact"_s, u"Memo"_s, u"First"_s}));
    EXPECT_EQ(library_.playCounts().value(exact), 3);
    // The library's own counts and the store must agree, since the next start reads the store.
    EXPECT_EQ(MusicPlayCountStore::all().value(exact), 3);

    library_.toggleFavorite(exact);
    library_.toggleFavorite(first);
    library_.toggleFavorite(memo);
    EXPECT_TRUE(library_.isFavorite(first));
    EXPECT_EQ(titles(library_.favoriteSongs()), (QStringList{u"Exact"_s, u"First"_s}));
    library_.toggleFavorite(first);
    EXPECT_FALSE(library_.isFavorite(first));
    // Hiding affects the view alone: Memo is missing from favoriteSongs() above, yet its id is
    // kept in the store.
    EXPECT_EQ(MusicFavoritesStore::all(), (QStringList{exact, memo}));

    // The newest file first, hidden songs left out.
    EXPECT_EQ(
        titles(library_.lastAddedSongs()),
        (QStringList{u"untagged"_s, u"Exact"_s, u"Duet"_s, u"Second"_s, u"Twelfth"_s, u"First"_s}));
}

TEST_F(MusicLibraryTest, ImportsAPlaylistOnlyWhenItNamesLibrarySongs) {
    load();
    // The two lines starting with # are not entries, which leaves two paths. Neither names a
    // library song, so no playlist is made.
    const PlaylistImport none = runTask(library_.importPlaylist(
        u"Nothing"_s, u"#EXTM3U\n#EXTINF:1,x\n/elsewhere/x.mp3\nC:\\y.mp3\n"_s));
    EXPECT_EQ(none.entries, 2);
    EXPECT_EQ(none.found, 0);
    EXPECT_THAT(PlaylistStore::music().all(), IsEmpty());

    // Three ways to name a song: a percent-encoded file URL, whose slashes are kept as they are; a
    // path from another disk, which finds d1t1.mp3 by its file name alone and regardless of case;
    // and a path that matches nothing. Hence 3 entries and 2 found.
    const PlaylistImport some = runTask(library_.importPlaylist(
        u"Some"_s, u"file://"_s +
                       QString::fromUtf8(QUrl::toPercentEncoding(song(u"Mixed/duo.mp3"_s), "/")) +
                       u"\n/old/disk/D1T1.MP3\n/elsewhere/x.mp3\n"_s));
    EXPECT_EQ(some.entries, 3);
    EXPECT_EQ(some.found, 2);
    ASSERT_EQ(library_.playlists().size(), 1);
    EXPECT_EQ(library_.playlists()[0].name, u"Some"_s);
    EXPECT_EQ(titles(library_.songsOf(library_.playlists()[0])),
              (QStringList{u"Duet"_s, u"First"_s}));
}

TEST_F(MusicLibraryTest, PlaylistEditsShowAtOnceAndReachTheStore) {
    load();
    const QString duet = song(u"Mixed/duo.mp3"_s);
    const QString first = song(u"Leaves/d1t1.mp3"_s);
    const Playlist list = runTask(PlaylistStore::music().create(u"Two"_s));
    // The playlist was created directly in the store, so the library has to read the lists again
    // to know it.
    library_.reloadPlaylists();
    // The result counts songs really added: the second duet in the same call is dropped, giving 2,
    // and a song already in the list gives 0.
    EXPECT_EQ(runTask(library_.addToPlaylist(list.id, {duet, first, duet})), 2);
    EXPECT_EQ(runTask(library_.addToPlaylist(list.id, {first})), 0);
    EXPECT_EQ(library_.playlist(list.id)->items, (QStringList{duet, first}));

    int changes = 0;
    QObject::connect(&library_, &MusicLibrary::changed, [&] { ++changes; });
    auto reorder = library_.setPlaylistSongs(list.id, {first, duet});
    // Checked before the task is run to its end: the new order is already visible and has been
    // announced, whether or not the store has finished writing.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(library_.playlist(list.id)->items, (QStringList{first, duet}));
    EXPECT_EQ(library_.playlist(list.id)->name, u"Two"_s);
    runTask(std::move(reorder));
    EXPECT_EQ(PlaylistStore::music().byId(list.id)->items, (QStringList{first, duet}));
    EXPECT_EQ(titles(library_.songsOf(*library_.playlist(list.id))),
              (QStringList{u"First"_s, u"Duet"_s}));
    EXPECT_FALSE(library_.playlist(u"none"_s));

    // Favourites written behind the library's back show after loadFavorites.
    MusicFavoritesStore::toggle(first);
    // The library answers from its own copy, which a direct write to the store does not touch.
    EXPECT_FALSE(library_.isFavorite(first));
    library_.loadFavorites();
    EXPECT_TRUE(library_.isFavorite(first));
    library_.setFade(false);
    EXPECT_FALSE(library_.fade());
    EXPECT_FALSE(MusicPrefs::fade());
}

TEST_F(MusicLibraryTest, HandsTheControllerItsRowsAndTheSessionOnlyAfterTheFirstLoad) {
    load();
    ASSERT_EQ(controller_.infoUpdates.size(), 1);
    // The controller gets rows for all eight songs, hidden ones included, so a hidden song in the
    // queue still has its title and artist.
    EXPECT_EQ(controller_.infoUpdates[0].size(), 8);
    EXPECT_EQ(controller_.infoUpdates[0].value(song(u"Mixed/duo.mp3"_s)).artist,
              u"Ann feat. Bob"_s);
    ASSERT_EQ(controller_.restored.size(), 1);
    EXPECT_EQ(controller_.restored[0].size(), 8);
    EXPECT_EQ(controller_.replayGainApplied, 1);

    // A second load: rows and gain again, no second restore; loading stays false meanwhile.
    auto again = library_.load();
    EXPECT_FALSE(library_.loading());
    runTask(std::move(again), 60s);
    EXPECT_EQ(controller_.infoUpdates.size(), 2);
    EXPECT_EQ(controller_.restored.size(), 1);
    library_.setReplayGain(true);
    // One call from each of the two loads and one from switching the option, which takes effect
    // without waiting for a load.
    EXPECT_EQ(controller_.replayGainApplied, 3);
    EXPECT_TRUE(library_.replayGain());
}

TEST_F(MusicLibraryTest, ForgettingSongsReachesTheControllerAndEveryStore) {
    load();
    const QString duet = song(u"Mixed/duo.mp3"_s);
    const QString first = song(u"Leaves/d1t1.mp3"_s);
    // Both songs go into each store, so the checks below show that Duet is removed and that First
    // is left alone.
    for (const QString& id : {duet, first}) {
        library_.notePlayed(id);
        library_.toggleFavorite(id);
        // The position and length are given by hand; the stored position need not fit the real
        // 30-second file.
        MusicResumeStore::note(id, 60s, 30min);
    }
    const Playlist list = runTask(PlaylistStore::music().create(u"Both"_s));
    runTask(library_.addToPlaylist(list.id, {duet, first}));

    runTask(library_.forget({duet}));
    // The controller is told once, with the forgotten ids as a set, so it can drop them from its
    // side.
    EXPECT_THAT(controller_.removed, ElementsAre(QSet<QString>{duet}));
    EXPECT_EQ(library_.allSongs().size(), 7);
    EXPECT_FALSE(titles(library_.songs()).contains(u"Duet"_s));
    EXPECT_FALSE(library_.isFavorite(duet));
    EXPECT_EQ(library_.recentIds(), QStringList{first});
    EXPECT_FALSE(library_.playCounts().contains(duet));
    // Duet was the only song of Guests, so that album disappears and Leaves moves up to first
    // place.
    EXPECT_EQ(groups(library_.albums())[0], u"Leaves: First, Twelfth, Second"_s);
    EXPECT_EQ(MusicFavoritesStore::all(), QStringList{first});
    EXPECT_EQ(MusicRecentStore::all(), QStringList{first});
    EXPECT_THAT(MusicPlayCountStore::all().keys(), UnorderedElementsAre(first));
    // Zero is the answer for a song with no stored position, so this shows the entry is gone.
    EXPECT_EQ(MusicResumeStore::positionOf(duet), 0ms);
    EXPECT_EQ(MusicResumeStore::positionOf(first), 60s);
    EXPECT_EQ(PlaylistStore::music().byId(list.id)->items, QStringList{first});
    // The library's copy of the playlist must follow the store without a reloadPlaylists() call.
    EXPECT_EQ(library_.playlist(list.id)->items, QStringList{first});
}

} // namespace
} // namespace music_test
