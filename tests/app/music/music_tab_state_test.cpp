// The music tab's state and the song screens' states over the real music library (ffmpeg-made
// songs, the real desktop scan): the back-key order, the search and its memo, the playlists'
// files and the playlist order.

#include "app/l10n/app_strings.h"
#include "app/library/stores/playlist_store.h"
#include "app/look/snackbars.h"
#include "app/music/music_group_screen_state.h"
#include "app/music/music_playlist_files.h"
#include "app/music/music_playlist_screen_state.h"
#include "app/music/music_smart_list_state.h"
#include "app/music/music_song_picker_state.h"
#include "app/music/music_tab_state.h"

#include "music_screens_fixture.h"
#include "qt_print.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing_support::runTask;
using testing_support::waitUntil;

// Drives the music section's state objects directly, without a window: a test calls what a click
// or key would call, then reads back the listed songs, the stored playlists or the last snackbar.
// SetUp loads the library first, so each fixture test starts with songs present. Work that ends
// later is awaited through runTask or waitUntil before its result is read, and started playback is
// read from controller_.starts. The playlist, picker, group and smart list states get their
// properties first and componentComplete after. The MusicPlaylistOrder tests call only static
// functions and need no library.
class MusicTabStateTest : public MusicScreensTest {
protected:
    void SetUp() override {
        MusicScreensTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be asked
        // about here, or load() would run on a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        load();
    }

    // The ids of the songs with these titles, in this order.
    QStringList idsOf(const QStringList& wanted) const {
        // A title that no song has adds nothing, so the result can be shorter than the request;
        // callers that take first() or an index rely on the title being there. Two songs of the
        // same title would both be added.
        QStringList ids;
        for (const QString& title : wanted) {
            for (const MediaAssetPtr& asset : library_.allSongs()) {
                if (library_.titleOf(*asset) == title) {
                    ids.append(asset->id);
                }
            }
        }
        return ids;
    }
    // The reverse of idsOf, for readable failures. An id that is not in the library comes out as
    // itself, which lets a test see where a missing file like "/unplugged/x.mp3" stands in a
    // playlist.
    QStringList titlesOfIds(const QStringList& ids) const {
        QStringList out;
        for (const QString& id : ids) {
            bool found = false;
            for (const MediaAssetPtr& asset : library_.allSongs()) {
                if (asset->id == id) {
                    out.append(library_.titleOf(*asset).value_or(u"?"_s));
                    found = true;
                }
            }
            if (!found) {
                out.append(id);
            }
        }
        return out;
    }
    // Writes to the store directly, past the library, so the library has to reload its playlists
    // before it can show the new one. The ids may name files the library doesn't have.
    QString makePlaylist(const QString& name, const QStringList& ids) {
        const Playlist made = runTask(PlaylistStore::music().create(name), 10s);
        runTask(PlaylistStore::music().setOrder(made.id, ids), 10s);
        library_.reloadPlaylists();
        return made.id;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = at(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file closes as it goes out of scope here, which flushes the bytes before the caller
        // hands the path on.
        return path;
    }
};

// With a selection and a search both open, it takes two back keys to undo them, one layer each;
// the third returns false, which leaves the key to the caller.
TEST_F(MusicTabStateTest, BackClearsTheSelectionThenClosesTheSearchThenLeavesTheKey) {
    MusicTabState tab;
    tab.toggleSearch();
    tab.setQuery(u"ann"_s);
    tab.selection()->toggle(library_.songs().first()->id);

    EXPECT_TRUE(tab.handleBack());
    EXPECT_FALSE(tab.selection()->active());
    EXPECT_TRUE(tab.searching());
    EXPECT_TRUE(tab.handleBack());
    EXPECT_FALSE(tab.searching());
    EXPECT_EQ(tab.query(), u""_s);
    EXPECT_FALSE(tab.handleBack());
}

TEST_F(MusicTabStateTest, ABlankQueryKeepsTheTabsAndTheFirstCharacterShowsResults) {
    MusicTabState tab;
    tab.toggleSearch();
    // Spaces alone count as no query, and leading spaces don't take part in the match: "  d" finds
    // the same songs as "d" would, in upper or lower case.
    tab.setQuery(u"   "_s);
    EXPECT_FALSE(tab.showResults());
    tab.setQuery(u"  d"_s);
    EXPECT_TRUE(tab.showResults());
    EXPECT_EQ(titles(tab.results()->songs()),
              (QStringList{u"Duet"_s, u"Second"_s, u"Third"_s, u"untagged"_s}));
}

TEST_F(MusicTabStateTest, SearchMatchesTitleArtistAndAlbumAndGroupsUpToFour) {
    MusicTabState tab;
    tab.toggleSearch();
    struct Case {
        QString query;
        QStringList songs;
        int artists;
        int albums;
    };
    // The counts are of groups whose own name matches, not of the groups of the matching songs:
    // "leaves" finds three songs by Ann and the album, but no artist.
    const QList<Case> cases{
        {u"BOB"_s, {u"Duet"_s}, 1, 0},
        {u"leaves"_s, {u"First"_s, u"Second"_s, u"Third"_s}, 0, 1},
        // Only the groups of untagged songs are named so: no song matches.
        {u"unknown"_s, {}, 1, 1},
        {u"nothing like it"_s, {}, 0, 0},
    };
    for (const Case& c : cases) {
        tab.setQuery(c.query);
        EXPECT_EQ(titles(tab.results()->songs()), c.songs) << c.query.toStdString();
        EXPECT_EQ(tab.resultArtists()->count(), c.artists) << c.query.toStdString();
        EXPECT_EQ(tab.resultAlbums()->count(), c.albums) << c.query.toStdString();
    }
}

TEST_F(MusicTabStateTest, TheSongSearchRunsOncePerQueryAndList) {
    MusicTabState tab;
    tab.toggleSearch();
    tab.setQuery(u"a"_s);
    const QList<MediaAssetPtr> first = tab.matchingSongs();
    // Lists that share their data have the same constData(), so equal pointers mean the stored
    // result was handed out again and no second search ran.
    EXPECT_EQ(tab.matchingSongs().constData(), first.constData());
    // A reload gives a new list, so a new search.
    load();
    const QList<MediaAssetPtr> again = tab.matchingSongs();
    // The copy in first keeps the old data alive, so a new list can't land at the same address by
    // chance and the pointers must differ.
    EXPECT_NE(again.constData(), first.constData());
    EXPECT_EQ(titles(again), titles(first));
}

TEST_F(MusicTabStateTest, SwitchingTabsClearsTheSelection) {
    MusicTabState tab;
    // The song is selected anew in each round, as the switch before has cleared it. Shortcut 3
    // comes last, and the tab checked after the loop is the one it opens.
    for (int shortcut : {0, 3}) {
        tab.selection()->toggle(library_.songs().first()->id);
        tab.openShortcut(shortcut);
        EXPECT_FALSE(tab.selection()->active()) << shortcut;
    }
    EXPECT_EQ(tab.tab(), MusicTabState::Favorites);
    tab.selection()->toggle(library_.songs().first()->id);
    tab.setTab(MusicTabState::Albums);
    EXPECT_FALSE(tab.selection()->active());
}

TEST_F(MusicTabStateTest, SelectAllThenAnActionTakesTheListedSongsAndEndsTheSelection) {
    MusicTabState tab;
    tab.toggleSearch();
    tab.setQuery(u"leaves"_s);
    // Takes the rows listed now, here the three results for "leaves", not all six songs of the
    // library.
    tab.selectionAction(u"selectAll"_s);
    EXPECT_EQ(tab.selection()->count(), 3);
    tab.selectionAction(u"playNext"_s);
    EXPECT_FALSE(tab.selection()->active());
    // The text still has the count of 3 although the selection is already empty.
    EXPECT_EQ(Snackbars::instance().last(), AppStrings::current().queuedNext(3));
}

TEST_F(MusicTabStateTest, TappingARowPlaysTheWholeListFromItAndShuffleStartsAnywhere) {
    MusicTabState tab;
    // Row 2 is the third row, counted from zero; the songs above it are queued too, so the index
    // and not the list says where playback begins.
    tab.songs()->tap(2);
    ASSERT_TRUE(waitUntil([&] { return controller_.starts.size() == 1; }, 5s));
    EXPECT_EQ(controller_.starts[0].ids, tab.songs()->ids());
    EXPECT_EQ(controller_.starts[0].index, 2);
    EXPECT_FALSE(controller_.starts[0].shuffle);

    // Inside a selection a tap toggles instead.
    tab.songs()->longPress(0);
    // The long press has selected row 0 and the tap adds row 1, which makes two.
    tab.songs()->tap(1);
    EXPECT_EQ(tab.selection()->count(), 2);
    tab.selection()->clear();

    tab.songs()->shuffleAll();
    ASSERT_TRUE(waitUntil([&] { return controller_.starts.size() == 2; }, 5s));
    // This also shows that the tap inside the selection played nothing: its start would have come
    // second and without shuffle.
    EXPECT_TRUE(controller_.starts[1].shuffle);
    // The first song of a shuffle is not fixed, so only the range is checked: from 0 to one less
    // than the count.
    EXPECT_GE(controller_.starts[1].index, 0);
    EXPECT_LT(controller_.starts[1].index, tab.songs()->count());
}

TEST_F(MusicTabStateTest, ImportingFindsTheLibrarySongsAndRefusesWhatIsNoPlaylist) {
    MusicTabState tab;
    const AppStrings& texts = AppStrings::current();
    QByteArray m3u = "#EXTM3U\n";
    // Places that exist and places that don't alternate, so that the import has to skip the gaps
    // and still keep the file's order: 02, duo, 01.
    for (const QString& place : {u"Leaves/02.mp3"_s, u"gone/x.mp3"_s, u"Guests/duo.mp3"_s,
                                 u"gone/y.mp3"_s, u"Leaves/01.mp3"_s}) {
        m3u += song(place).toUtf8() + '\n';
    }
    for (int i = 0; i < 5; ++i) {
        m3u += "/nowhere/" + QByteArray::number(i) + ".mp3\n";
    }
    runTask(tab.importPlaylistFrom(writeFile(u"Road trip.m3u"_s, m3u)), 10s);
    // Three songs found of ten entries: five places under the music folder, two of them gone, and
    // five under /nowhere. The #EXTM3U line is not counted.
    EXPECT_EQ(Snackbars::instance().last(), texts.playlistImported(3, 10));
    EXPECT_EQ(tab.tab(), MusicTabState::Playlists);
    ASSERT_EQ(library_.playlists().size(), 1);
    // The playlist takes its name from the file's, without the ending.
    EXPECT_EQ(library_.playlists()[0].name, u"Road trip"_s);
    EXPECT_EQ(titlesOfIds(library_.playlists()[0].items),
              (QStringList{u"Second"_s, u"Duet"_s, u"First"_s}));

    // The import before has moved to Playlists; going back to Songs first is what lets the check
    // below show that a refused import leaves the tab alone.
    tab.setTab(MusicTabState::Songs);
    runTask(tab.importPlaylistFrom(writeFile(u"none.m3u"_s, "/nowhere/a.mp3\n/nowhere/b.mp3\n")),
            10s);
    EXPECT_EQ(Snackbars::instance().last(), texts.noSongsOfFileHere());
    EXPECT_EQ(tab.tab(), MusicTabState::Songs);
    EXPECT_EQ(library_.playlists().size(), 1);

    // A large file (a video picked by mistake) is not read, whatever its start says.
    QByteArray large = song(u"Leaves/01.mp3"_s).toUtf8() + '\n';
    // The first line names a real song and the filler alone is as long as the limit, so the file
    // is over it by the length of that line. Were it read, it would give a playlist of one song.
    large.append(QByteArray(MusicPlaylistFiles::kMaxImportBytes, '#'));
    runTask(tab.importPlaylistFrom(writeFile(u"large.m3u"_s, large)), 20s);
    EXPECT_EQ(Snackbars::instance().last(), texts.couldntOpenVideo());
    runTask(tab.importPlaylistFrom(at(u"missing.m3u"_s)), 10s);
    EXPECT_EQ(Snackbars::instance().last(), texts.couldntOpenVideo());
    EXPECT_EQ(library_.playlists().size(), 1);
}

TEST_F(MusicTabStateTest, AnExportReadsBackAsTheSameSongsInTheSameOrder) {
    // Each character that file names can't hold on some system becomes one underscore, so the
    // length stays: the seven in the next case give seven underscores before the x.
    EXPECT_EQ(MusicPlaylistFiles::exportName(u"a/b:c"_s), u"a_b_c.m3u"_s);
    EXPECT_EQ(MusicPlaylistFiles::exportName(u"\\*?\"<>|x"_s), u"_______x.m3u"_s);

    const QStringList order = idsOf({u"Third"_s, u"Duet"_s, u"First"_s});
    const QString id = makePlaylist(u"Mix"_s, order);
    MusicTabState tab;
    EXPECT_TRUE(tab.exportUrl(id).toLocalFile().endsWith(u"/Mix.m3u"_s));
    // The slash after the temporary folder's path keeps a folder whose name only begins the same
    // from matching.
    EXPECT_FALSE(tab.exportUrl(id).toLocalFile().startsWith(QDir::tempPath() + u'/'));
    // Another file name than the playlist's, so that the imported copy can be told from the first
    // by its name.
    const QString path = at(u"out/Mix again.m3u"_s);
    QDir().mkpath(at(u"out"_s));
    tab.exportPlaylistTo(id, QUrl::fromLocalFile(path));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(path); }, 10s));

    runTask(tab.importPlaylistFrom(path), 10s);
    ASSERT_EQ(library_.playlists().size(), 2);
    EXPECT_EQ(library_.playlists()[1].name, u"Mix again"_s);
    // Compares ids, not titles: the paths written to the file must lead back to the very same
    // songs.
    EXPECT_EQ(library_.playlists()[1].items, order);
}

TEST_F(MusicTabStateTest, AFolderLeftOutComesBackByUndo) {
    MusicTabState tab;
    // The groupings are asked for once their tab shows.
    EXPECT_EQ(tab.folders()->count(), 0);
    tab.setTab(MusicTabState::Folders);
    // The row is looked up by name, so the test doesn't depend on the folders' order; -1 stays if
    // Guests isn't listed and stops the test below.
    int row = -1;
    for (int i = 0; i < tab.folders()->count(); ++i) {
        if (tab.folders()->at(i)->name == u"Guests") {
            row = i;
        }
    }
    ASSERT_GE(row, 0);
    tab.excludeFolder(row);
    EXPECT_EQ(tab.excludedFolders().size(), 1);
    EXPECT_FALSE(titles(library_.songs()).contains(u"Duet"_s));
    EXPECT_EQ(Snackbars::instance().last(), AppStrings::current().musicFolderHidden(u"Guests"_s));
    // Stands for a press on the snackbar's button, here the undo. The song must be back without a
    // reload by the test.
    Snackbars::instance().takeAction();
    EXPECT_TRUE(tab.excludedFolders().isEmpty());
    EXPECT_TRUE(titles(library_.songs()).contains(u"Duet"_s));
}

TEST(MusicPlaylistOrder, ADropReportsTheRowsPlaceOnceTakenOutAndPutBack) {
    struct Case {
        int from;
        int gap;
        int to;
    };
    // A gap is counted with the dragged row still in place: gap 3 lies below row 2. Taking out a
    // row from above the gap moves the gap up by one, so 0 into 3 ends at 2, while 2 into 0 stays
    // 0. A drop into the row's own gap, 1 into 1, moves nothing.
    for (const Case& c : {Case{0, 3, 2}, Case{2, 0, 0}, Case{1, 1, 1}, Case{0, 4, 3}}) {
        EXPECT_EQ(MusicPlaylistScreenState::droppedAt(c.from, c.gap), c.to)
            << c.from << " into " << c.gap;
    }
}

TEST(MusicPlaylistOrder, AReorderKeepsSongsThatAreNotInTheLibraryAtTheirPlaces) {
    const QStringList stored{u"a"_s, u"gone1"_s, u"b"_s, u"c"_s, u"gone2"_s};
    const QStringList shown{u"a"_s, u"b"_s, u"c"_s};
    // The shown rows become b, c, a and fill places 0, 2 and 3 of the stored list in turn; gone1
    // and gone2 keep places 1 and 4.
    EXPECT_EQ(MusicPlaylistScreenState::reordered(stored, shown, 0, 2),
              (QStringList{u"b"_s, u"gone1"_s, u"c"_s, u"a"_s, u"gone2"_s}));
    EXPECT_EQ(MusicPlaylistScreenState::reordered(stored, shown, 2, 0),
              (QStringList{u"c"_s, u"gone1"_s, u"a"_s, u"b"_s, u"gone2"_s}));
    // Outside the rows nothing changes.
    EXPECT_EQ(MusicPlaylistScreenState::reordered(stored, shown, 3, 0), stored);
}

TEST_F(MusicTabStateTest, ThePlaylistScreenStoresADroppedOrderAndRemovesSongs) {
    const QStringList order = idsOf({u"First"_s, u"Second"_s, u"Duet"_s});
    // The missing file goes in at place 1, so from there on a row on the screen and its place in
    // the stored list differ by one.
    const QString id =
        makePlaylist(u"Mix"_s, {order[0], u"/unplugged/x.mp3"_s, order[1], order[2]});
    MusicPlaylistScreenState screen;
    screen.setPlaylistId(id);
    // No QML engine creates the object here, so the test makes the call that the engine would make
    // once the properties are set.
    screen.componentComplete();
    EXPECT_EQ(screen.name(), u"Mix"_s);
    EXPECT_EQ(titles(screen.songs()->songs()), (QStringList{u"First"_s, u"Second"_s, u"Duet"_s}));

    // Gap 3 is below the last of three rows, so First ends at row 2.
    screen.drop(0, 3);
    EXPECT_EQ(titles(screen.songs()->songs()), (QStringList{u"Second"_s, u"Duet"_s, u"First"_s}));
    EXPECT_EQ(titlesOfIds(library_.playlist(id)->items),
              (QStringList{u"Second"_s, u"/unplugged/x.mp3"_s, u"Duet"_s, u"First"_s}));

    // Row 1 on the screen is Duet, but place 1 in the store is the missing file; the checks below
    // show that the row's song goes and the missing file stays.
    screen.removeAt(1);
    EXPECT_EQ(titles(screen.songs()->songs()), (QStringList{u"Second"_s, u"First"_s}));
    // The local order list is still the one from the start, so order[1] is Second wherever it now
    // stands.
    screen.selection()->toggle(order[1]);
    screen.selectionAction(u"removeFromPlaylist"_s);
    EXPECT_EQ(titlesOfIds(library_.playlist(id)->items),
              (QStringList{u"/unplugged/x.mp3"_s, u"First"_s}));
    EXPECT_FALSE(screen.selection()->active());
}

TEST_F(MusicTabStateTest, ThePickerAddsEveryChosenSongAlsoThoseTheQueryHides) {
    const QString id = makePlaylist(u"Mix"_s, idsOf({u"First"_s}));
    MusicSongPickerState picker;
    picker.setPlaylistId(id);
    picker.componentComplete();
    // Six songs in the library less First, which the playlist already has. By title they are Duet,
    // Lone, Second, Third and untagged, which the row numbers below rely on.
    EXPECT_EQ(picker.candidateCount(), 5);
    picker.toggle(0); // Duet
    picker.toggle(2); // Second
    picker.setQuery(u"duet"_s);
    // The query leaves one row, while the choice still holds both songs, with Second out of sight.
    EXPECT_EQ(picker.count(), 1);
    EXPECT_EQ(picker.chosenCount(), 2);
    // The spy has to listen before add(), or a signal sent at once would be missed.
    QSignalSpy closing(&picker, &MusicSongPickerState::closeRequested);
    picker.add();
    ASSERT_TRUE(waitUntil([&] { return closing.size() == 1; }, 10s));
    EXPECT_EQ(titlesOfIds(library_.playlist(id)->items),
              (QStringList{u"First"_s, u"Duet"_s, u"Second"_s}));

    MusicSongPickerState full;
    full.setPlaylistId(id);
    // The playlist held three songs and gets the other three before the picker completes, so
    // nothing is left to offer.
    runTask(library_.addToPlaylist(id, idsOf({u"Lone"_s, u"Third"_s, u"untagged"_s})), 10s);
    full.componentComplete();
    EXPECT_EQ(full.candidateCount(), 0);
}

TEST_F(MusicTabStateTest, AnArtistScreenHeadsItsSongsByAlbum) {
    MusicGroupScreenState screen;
    screen.setKind(u"artist"_s);
    // Relies on Ann being the first artist; her four songs give the four headings below.
    screen.setGroupId(library_.artists().first().key);
    screen.componentComplete();
    ASSERT_TRUE(screen.found());
    QStringList sections;
    for (int row = 0; row < screen.songs()->count(); ++row) {
        sections.append(screen.songs()
                            ->data(screen.songs()->index(row), SongListModel::SectionRole)
                            .toString());
    }
    // Lone has no album; the list draws a heading where the text changes.
    EXPECT_THAT(sections, ElementsAre(AppStrings::current().unknownAlbum(), u"Leaves"_s,
                                      u"Leaves"_s, u"Leaves"_s));

    // An unknown id, as when an album has gone since, must give an empty screen that says it found
    // nothing.
    MusicGroupScreenState gone;
    gone.setKind(u"album"_s);
    gone.setGroupId(u"no such album"_s);
    gone.componentComplete();
    EXPECT_FALSE(gone.found());
    EXPECT_EQ(gone.songs()->count(), 0);
}

TEST_F(MusicTabStateTest, TheMostPlayedListSaysHowOftenEachWasPlayed) {
    const QString duet = idsOf({u"Duet"_s}).first();
    library_.notePlayed(duet);
    library_.notePlayed(duet);
    library_.notePlayed(idsOf({u"First"_s}).first());
    MusicSmartListState most;
    most.setList(u"mostPlayed"_s);
    most.componentComplete();
    // Most plays first, and songs never played are left out. This is an ASSERT because the lines
    // below read rows 0 and 1.
    ASSERT_EQ(titles(most.songs()->songs()), (QStringList{u"Duet"_s, u"First"_s}));
    const auto subtitle = [&](int row) {
        return most.songs()->data(most.songs()->index(row), SongListModel::SubtitleRole).toString();
    };
    // Only the end is compared, as the count follows the row's other details.
    EXPECT_TRUE(subtitle(0).endsWith(u" • "_s + AppStrings::current().timesPlayed(2)));
    EXPECT_TRUE(subtitle(1).endsWith(u" • "_s + AppStrings::current().timesPlayed(1)));
}

TEST_F(MusicTabStateTest, ANewListMovesOnlyTheRowsThatChanged) {
    MusicTabState tab;
    // Watches each change for broken model rules, such as a row count that doesn't fit the
    // signals. In this mode it logs a warning and doesn't fail the test.
    QAbstractItemModelTester tester(tab.favorites(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(tab.favorites(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(tab.favorites(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(tab.favorites(), &QAbstractItemModel::rowsRemoved);
    for (const QString& title : {u"Duet"_s, u"First"_s, u"Third"_s}) {
        library_.toggleFavorite(idsOf({title}).first());
    }
    // A second toggle takes First out again, which should remove that one row and leave its
    // neighbours alone.
    library_.toggleFavorite(idsOf({u"First"_s}).first());
    EXPECT_EQ(titles(tab.favorites()->songs()), (QStringList{u"Duet"_s, u"Third"_s}));
    // A reset would make a view drop all its rows and build them again. Three songs added one at a
    // time give three insert signals, and the one taken out gives one removal.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(inserted.size(), 3);
    EXPECT_EQ(removed.size(), 1);
}

} // namespace
} // namespace music_test
