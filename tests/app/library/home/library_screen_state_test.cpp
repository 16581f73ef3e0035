/*
 * Drives LibraryScreenState without QML against a fake environment, and checks both what the
 * screen exposes and what it asks of the environment. The fixture gives the fake three videos;
 * started() then builds the screen, starts it and waits for the first load. A test therefore
 * prepares stores, settings and gates before that call, and changes them afterwards to play later
 * events. Time is the fake's clock, which the tests advance by hand. Overlapping or late work is
 * staged with Gate objects that hold a step back until the test opens them.
 */
#include "app/library/home/library_screen_state.h"

#include "support/case_name.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "tests/app/library/fake_library_environment.h"
#include "tests/app/library/test_assets.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using home_testing::FakeLibraryEnvironment;
using home_testing::FakeMusicTab;
using home_testing::idsOf;
using home_testing::recent;
using home_testing::video;
using testing_support::Gate;
using testing_support::runTask;
using testing_support::waitUntil;

class LibraryScreenStateTest : public ::testing::Test {
protected:
    LibraryScreenStateTest() : env(std::make_shared<FakeLibraryEnvironment>()) {
        // The titles rise with the ids, so sorting by name from Z to A has to reverse the list.
        env->library.videos = {video(QStringLiteral("a"), QStringLiteral("Alpha")),
                               video(QStringLiteral("b"), QStringLiteral("Bravo")),
                               video(QStringLiteral("c"), QStringLiteral("Charlie"))};
    }

    // A started screen whose first load has applied.
    LibraryScreenState& started() {
        state = std::make_unique<LibraryScreenState>(env);
        state->start();
        // Waits for the end of loading, not for success, so tests of a failed or refused first
        // load can use this as well and look at loaded() themselves.
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }));
        return *state;
    }

    std::shared_ptr<FakeLibraryEnvironment> env;
    // Declared after env, so it is destroyed first, while the fixture still holds the fake.
    std::unique_ptr<LibraryScreenState> state;
};

// ---- back order ----

struct BackCase {
    const char* name;
    // 0 is Videos, 1 Music, 2 Network and 3 Me.
    int section;
    bool searching;
    bool selecting;
    // What the fake music tab answers when it is offered the back; it matters only in section 1.
    bool musicHandles;
    // After one back:
    bool handled;
    int sectionAfter;
    bool searchingAfter;
    bool selectingAfter;
};

// Takes the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test, and TestWithParam would bring in that base a second time.
class BackOrder : public LibraryScreenStateTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackOrder, TheFirstStepThatAppliesEndsIt) {
    const BackCase& c = GetParam();
    LibraryScreenState& s = started();
    FakeMusicTab music;
    music.handles = c.musicHandles;
    s.setMusicTab(&music);
    // The section has to be opened before the search is switched on, because changing sections
    // closes a search.
    s.openSection(c.section);
    if (c.selecting) {
        s.longPressVideo(0);
    }
    if (c.searching) {
        s.toggleSearch();
    }
    // Asked before the back is given, so the answer has to predict what handleBack() will do with
    // the state as it stands.
    EXPECT_EQ(s.mayCloseHome(), !c.handled);

    EXPECT_EQ(s.handleBack(), c.handled);
    EXPECT_EQ(s.sectionIndex(), c.sectionAfter);
    EXPECT_EQ(s.searching(), c.searchingAfter);
    EXPECT_EQ(s.selecting(), c.selectingAfter);
    // Counted after both calls: in Music the tab is asked once, so mayCloseHome() has to answer
    // without asking it. In the other sections it isn't asked at all.
    EXPECT_EQ(music.asked, c.section == 1 ? 1 : 0);
}

// A selection ends before a search, so with both on, one back leaves the search open. In Music the
// tab may use the back for its own selection; if it has none, the same back moves to Videos. With
// nothing left to undo in Videos, the back is not handled and the home may close.
const BackCase kBack[] = {
    {"VideosAtRestMayClose", 0, false, false, false, false, 0, false, false},
    {"SelectionEnds", 0, false, true, false, true, 0, false, false},
    {"SelectionEndsBeforeTheSearch", 0, true, true, false, true, 0, true, false},
    {"SearchCloses", 0, true, false, false, true, 0, false, false},
    {"MusicClearingItsOwnSelectionStays", 1, false, false, true, true, 1, false, false},
    {"MusicWithNothingToClearGoesToVideos", 1, false, false, false, true, 0, false, false},
    {"NetworkGoesToVideos", 2, false, false, false, true, 0, false, false},
    {"MeGoesToVideos", 3, false, false, false, true, 0, false, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, BackOrder, ::testing::ValuesIn(kBack), testing_support::CaseName{});

TEST_F(LibraryScreenStateTest, BackInNetworkThenBackAgainMayCloseTheHome) {
    LibraryScreenState& s = started();
    s.openSection(2);
    EXPECT_TRUE(s.handleBack());
    // The first back already returned to Videos, so this one finds nothing to undo.
    EXPECT_FALSE(s.handleBack());
}

TEST_F(LibraryScreenStateTest, SwitchingSectionsClosesTheSearchAndEmptiesItsText) {
    LibraryScreenState& s = started();
    s.toggleSearch();
    // Only Alpha contains "alp", so the count of one proves that the filter was working before the
    // section changes. The full three afterwards show that the text stopped filtering too.
    s.setSearchText(QStringLiteral("alp"));
    ASSERT_EQ(s.visibleAllVideos().size(), 1);
    s.openSection(3);
    EXPECT_FALSE(s.searching());
    EXPECT_EQ(s.searchText(), QString());
    EXPECT_EQ(s.visibleAllVideos().size(), 3);
}

TEST_F(LibraryScreenStateTest, SectionsAreBuiltAtTheirFirstVisitAndKept) {
    LibraryScreenState& s = started();
    EXPECT_FALSE(s.musicBuilt());
    EXPECT_FALSE(s.networkBuilt());
    s.openSection(2);
    // Leaving Network must not take it down again, so networkBuilt() stays true. Music was not
    // visited and stays unbuilt.
    s.openSection(0);
    EXPECT_TRUE(s.networkBuilt());
    EXPECT_FALSE(s.musicBuilt());
}

// ---- reload when the window becomes active ----

TEST_F(LibraryScreenStateTest, ResumeAfterExactly15SecondsReloadsNothing) {
    LibraryScreenState& s = started();
    const int before = env->loads;
    // The limit is exclusive: exactly 15000 ms is still too soon.
    env->clock = env->clock.addMSecs(15000);
    s.applicationResumed();
    EXPECT_EQ(env->loads, before);
}

TEST_F(LibraryScreenStateTest, ResumeAfter15001MillisecondsReloadsOnceAndRestartsTheInterval) {
    LibraryScreenState& s = started();
    const int before = env->loads;
    env->clock = env->clock.addMSecs(15001);
    s.applicationResumed();
    // Read without waiting, so applicationResumed() has to start the load before it returns.
    EXPECT_EQ(env->loads, before + 1);
    // The interval now runs from the resume at 15001 ms. Another 15000 ms lies exactly on the
    // limit again, and the single millisecond after it brings the next load.
    env->clock = env->clock.addMSecs(15000);
    s.applicationResumed();
    EXPECT_EQ(env->loads, before + 1);
    env->clock = env->clock.addMSecs(1);
    s.applicationResumed();
    EXPECT_EQ(env->loads, before + 2);
}

TEST_F(LibraryScreenStateTest, OtherLoadsDoNotMoveTheResumeInterval) {
    LibraryScreenState& s = started();
    env->clock = env->clock.addMSecs(10000);
    // This load happens at 10000 ms. If it restarted the interval, the resume at 15001 ms would
    // see only 5001 ms and load nothing.
    runTask(s.loadLibrary());
    const int before = env->loads;
    env->clock = env->clock.addMSecs(5001);
    s.applicationResumed();
    EXPECT_EQ(env->loads, before + 1);
}

TEST_F(LibraryScreenStateTest, ResumeOffTheDesktopOrBeforeALoadCompletedReloadsNothing) {
    env->desktop = false;
    LibraryScreenState& s = started();
    // A minute is far past the limit, so only the desktop flag can hold the reload back. The one
    // load counted is the first load.
    env->clock = env->clock.addSecs(60);
    s.applicationResumed();
    EXPECT_EQ(env->loads, 1);

    env->desktop = true;
    env->permission = false;
    // The refused load clears loaded(). A resume then does nothing, even on the desktop and a
    // minute later.
    runTask(s.loadLibrary());
    ASSERT_FALSE(s.loaded());
    const int before = env->loads;
    env->clock = env->clock.addSecs(60);
    s.applicationResumed();
    EXPECT_EQ(env->loads, before);
}

// ---- overlapping loads ----

TEST_F(LibraryScreenStateTest, AStaleLoadFinishingLastDoesNotWin) {
    auto older = std::make_shared<Gate>();
    auto newer = std::make_shared<Gate>();
    // Gates and video lists are handed out in the order in which the loads begin: start() gets the
    // older pair, reloadLibrary() the newer one.
    env->loadGates = {older, newer};
    env->gatedVideos = {{video(QStringLiteral("old"))}, {video(QStringLiteral("new"))}};
    // Built by hand, since started() would wait for a load that its closed gate is holding.
    state = std::make_unique<LibraryScreenState>(env);
    state->start();
    state->reloadLibrary();
    // Both loads have to be parked at their gates at once; otherwise nothing overlaps and the test
    // would prove nothing.
    ASSERT_EQ(older->waiting(), 1);
    ASSERT_EQ(newer->waiting(), 1);

    newer->open();
    ASSERT_TRUE(waitUntil([&] { return state->loaded(); }));
    EXPECT_EQ(idsOf(state->videos()), QStringList{QStringLiteral("new")});
    // The older load ends after the newer one has been applied. Its result has to be dropped from
    // the screen's list and from the model alike.
    older->open();
    // The expected outcome is no change, so there is no condition to wait for; this gives the
    // released load its turn before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(idsOf(state->videos()), QStringList{QStringLiteral("new")});
    EXPECT_EQ(idsOf(state->videosModel()->videos()), QStringList{QStringLiteral("new")});
}

TEST_F(LibraryScreenStateTest, WhileTheLatestLoadRunsAnOlderOneAppliesNothing) {
    auto older = std::make_shared<Gate>();
    auto newer = std::make_shared<Gate>();
    env->loadGates = {older, newer};
    env->gatedVideos = {{video(QStringLiteral("old"))}, {video(QStringLiteral("new"))}};
    state = std::make_unique<LibraryScreenState>(env);
    state->start();
    state->reloadLibrary();
    // Here the older load ends first. A later one has already begun, so it may neither show its
    // videos nor end the loading state.
    older->open();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state->loading());
    EXPECT_TRUE(state->videos().isEmpty());
    newer->open();
    ASSERT_TRUE(waitUntil([&] { return state->loaded(); }));
    EXPECT_EQ(idsOf(state->videos()), QStringList{QStringLiteral("new")});
}

TEST_F(LibraryScreenStateTest, AScreenDisposedDuringALoadAppliesNothing) {
    auto gate = std::make_shared<Gate>();
    env->loadGates = {gate};
    state = std::make_unique<LibraryScreenState>(env);
    state->start();
    // Destroys the screen while its load is held at the gate, so the load resumes with no screen
    // left to write to.
    state.reset();
    gate->open();
    QCoreApplication::processEvents();
    // The late load ran to its end without touching the gone screen (the sanitizers watch).
    EXPECT_EQ(gate->waiting(), 0);
}

// ---- failures ----

TEST_F(LibraryScreenStateTest, AFailedFirstLoadShowsTheEmptyStateAndRetryLoads) {
    // Set before started(), so that the very first load fails.
    env->failVideos = true;
    LibraryScreenState& s = started();
    EXPECT_FALSE(s.loading());
    EXPECT_FALSE(s.loaded());
    // A failure is not a refusal: loading ends with nothing loaded, but the permission view stays
    // away.
    EXPECT_FALSE(s.permissionDenied());
    EXPECT_TRUE(s.visibleAllVideos().isEmpty());

    env->failVideos = false;
    s.refresh();
    // The retry is over only when the videos are there and the refresh itself has ended.
    ASSERT_TRUE(waitUntil([&] { return s.loaded() && !s.refreshing(); }));
    EXPECT_EQ(s.videos().size(), 3);
}

TEST_F(LibraryScreenStateTest, AFailedReloadKeepsWhatIsShown) {
    LibraryScreenState& s = started();
    env->failVideos = true;
    // With the fake's library emptied as well, a screen that applied the failed result would show
    // no videos instead of three.
    env->library.videos.clear();
    runTask(s.loadLibrary());
    EXPECT_TRUE(s.loaded());
    EXPECT_EQ(s.videos().size(), 3);
}

TEST_F(LibraryScreenStateTest, ARefusedPermissionShowsThePermissionViewAndClearsLoaded) {
    LibraryScreenState& s = started();
    env->permission = false;
    // Unlike a failed reload, a refused one takes back the earlier success, and loaded() becomes
    // false.
    runTask(s.loadLibrary());
    EXPECT_TRUE(s.permissionDenied());
    EXPECT_FALSE(s.loaded());
    EXPECT_FALSE(s.loading());

    env->permission = true;
    auto gate = std::make_shared<Gate>();
    // Holds the next load open, so that the state between its start and its end can be checked.
    env->loadGates = {gate};
    s.reloadLibrary();
    EXPECT_TRUE(s.loading()) << "after a refusal a reload shows the skeleton again";
    EXPECT_FALSE(s.permissionDenied());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return s.loaded(); }));
}

// ---- hidden folders and the selection ----

TEST_F(LibraryScreenStateTest, VideosOfHiddenFoldersLeaveTheListsAndTheRecents) {
    env->library.hiddenAssetIds = {QStringLiteral("b")};
    // The entry of the hidden "b" stands first, so without the filter it would lead both the
    // recents and the continue watching row.
    env->library.recents = {recent(QStringLiteral("b"), 60000, 100000),
                            recent(QStringLiteral("a"), 60000, 100000)};
    LibraryScreenState& s = started();
    EXPECT_EQ(idsOf(s.videos()), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    ASSERT_EQ(s.recents().size(), 1);
    EXPECT_EQ(s.recents().first().assetId, QStringLiteral("a"));
    ASSERT_EQ(s.continueWatchingItems().size(), 1);
    EXPECT_EQ(s.continueWatchingItems().first().video->id, QStringLiteral("a"));
}

TEST_F(LibraryScreenStateTest, HidingAFolderRemovesItsVideosFromTheSelection) {
    LibraryScreenState& s = started();
    // The long press starts the selection; after that a tap adds a video instead of playing it.
    s.longPressVideo(0); // a
    s.tapVideo(1);       // b
    ASSERT_EQ(s.selected(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    env->library.hiddenAssetIds = {QStringLiteral("b")};
    // Each load cuts the selection down to the videos that are still listed. As long as "a" is
    // left the mode goes on, and when the last one goes the mode ends with it.
    runTask(s.loadLibrary());
    EXPECT_EQ(s.selected(), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(s.selecting());
    env->library.hiddenAssetIds = {QStringLiteral("a"), QStringLiteral("b")};
    runTask(s.loadLibrary());
    EXPECT_TRUE(s.selected().isEmpty());
    EXPECT_FALSE(s.selecting());
}

TEST_F(LibraryScreenStateTest, TappingTheOnlySelectedVideoEndsTheSelectionWithoutPlaying) {
    LibraryScreenState& s = started();
    s.longPressVideo(2);
    // Takes out the only selected video, which ends the mode. The same tap must not count as a
    // request to play.
    s.tapVideo(2);
    EXPECT_FALSE(s.selecting());
    EXPECT_TRUE(env->played.isEmpty());
}

// ---- the Videos tab ----

TEST_F(LibraryScreenStateTest, ABlankSearchIsNoSearch) {
    env->library.recents = {recent(QStringLiteral("a"), 60000, 100000)};
    LibraryScreenState& s = started();
    s.toggleSearch();
    // The search is open and its text isn't empty, but trimming leaves no query, so nothing is
    // filtered or hidden.
    s.setSearchText(QStringLiteral("  \t "));
    EXPECT_FALSE(s.hasQuery());
    EXPECT_EQ(s.visibleAllVideos().size(), 3);
    EXPECT_TRUE(s.showContinueWatching());
}

TEST_F(LibraryScreenStateTest, ABlankSearchOfAnEmptyLibraryIsTheNoVideosState) {
    // hasQuery() separates an empty library from a search without matches, and blank text must not
    // turn the first into the second.
    env->library.videos.clear();
    LibraryScreenState& s = started();
    s.toggleSearch();
    s.setSearchText(QStringLiteral("   "));
    EXPECT_TRUE(s.visibleAllVideos().isEmpty());
    EXPECT_FALSE(s.hasQuery()) << "the empty state reads \"No videos found on this device\"";
}

TEST_F(LibraryScreenStateTest, WhileSearchingTheSummaryDescribesTheMatches) {
    // 1024 and 2048 bytes make 3072, which is 3.0 KB at 1024 bytes each. "c" has no known size but
    // still counts as one of the three videos.
    env->library.sizes = {{QStringLiteral("a"), 1024}, {QStringLiteral("b"), 2048}};
    LibraryScreenState& s = started();
    EXPECT_EQ(s.summaryText(), QString::fromUtf8("3 videos • 3.0 KB"));
    s.toggleSearch();
    // Matches only Bravo, in spite of the letter case, so the line falls to one video and the 2048
    // bytes of "b". The wording stays plural for one.
    s.setSearchText(QStringLiteral("BRA"));
    EXPECT_EQ(s.summaryText(), QString::fromUtf8("1 videos • 2.0 KB"));
}

TEST_F(LibraryScreenStateTest, WithoutSizesThereIsNoSummaryLine) {
    LibraryScreenState& s = started();
    // Three videos are there, but without a single known size the count is left out along with the
    // size.
    EXPECT_EQ(s.summaryText(), QString());
}

TEST_F(LibraryScreenStateTest, ContinueWatchingHidesWhileSearchingAndWhileSelecting) {
    // 60 percent watched, inside both limits, so the row has something to show until a search or a
    // selection hides it.
    env->library.recents = {recent(QStringLiteral("a"), 60000, 100000)};
    LibraryScreenState& s = started();
    EXPECT_TRUE(s.showContinueWatching());
    EXPECT_EQ(s.continueModel()->count(), 1);
    s.toggleSearch();
    s.setSearchText(QStringLiteral("x"));
    EXPECT_FALSE(s.showContinueWatching());
    // Closes the search first, so that the selection is the only reason left for hiding the row.
    s.toggleSearch();
    s.longPressVideo(0);
    EXPECT_FALSE(s.showContinueWatching());
}

TEST_F(LibraryScreenStateTest, ChoosingASortOrderResortsAndStoresIt) {
    LibraryScreenState& s = started();
    EXPECT_EQ(idsOf(s.visibleAllVideos()),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    s.chooseSortOrder(static_cast<int>(LibrarySortOrder::nameZA));
    EXPECT_EQ(idsOf(s.visibleAllVideos()),
              (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    // The model has to follow and the choice has to be stored without another load, since nothing
    // is waited for here.
    EXPECT_EQ(idsOf(s.videosModel()->videos()), idsOf(s.visibleAllVideos()));
    EXPECT_EQ(env->library.sortOrder, LibrarySortOrder::nameZA);
}

TEST_F(LibraryScreenStateTest, TheStoredViewSettingsApplyAtStartAndChangesAreStored) {
    // The settings are read as the screen starts, so they have to be in the fake before started().
    env->viewListMode = true;
    env->viewGridColumns = 3;
    LibraryScreenState& s = started();
    EXPECT_TRUE(s.listMode());
    EXPECT_EQ(s.gridColumns(), 3);
    s.toggleListMode();
    s.chooseGridColumns(4);
    // Read without a wait, so both changes have to be stored within the calls themselves.
    EXPECT_FALSE(env->viewListMode);
    EXPECT_EQ(env->viewGridColumns, 4);
}

TEST_F(LibraryScreenStateTest, ThePickersShowTheCurrentValueAndADismissalChangesNothing) {
    env->viewGridColumns = 3;
    LibraryScreenState& s = started();
    // No answer has been prepared yet, so both pickers count as dismissed. pickersShown records
    // the value each one opened with, in the order of the calls.
    s.pickSortOrder();
    s.pickGridColumns();
    ASSERT_TRUE(testing_support::waitUntil([&] { return env->pickersShown.size() == 2; }));
    EXPECT_EQ(env->pickersShown, (QList<int>{static_cast<int>(LibrarySortOrder::dateNewest), 3}));
    EXPECT_EQ(s.sortOrder(), LibrarySortOrder::dateNewest);
    EXPECT_EQ(s.gridColumns(), 3);

    env->sortPicked = LibrarySortOrder::nameZA;
    // Zero is a real choice of columns and has to be told apart from a dismissal: here it changes
    // 3 to 0, while a dismissal leaves the 3 alone.
    env->columnsPicked = 0;
    s.pickSortOrder();
    s.pickGridColumns();
    ASSERT_TRUE(testing_support::waitUntil([&] { return s.gridColumns() == 0; }));
    EXPECT_EQ(idsOf(s.videosModel()->videos()),
              (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(env->library.sortOrder, LibrarySortOrder::nameZA);
    EXPECT_EQ(env->viewGridColumns, 0);
}

TEST_F(LibraryScreenStateTest, ViewSettingsChangedElsewhereShowAfterReadingThemAgain) {
    LibraryScreenState& s = started();
    ASSERT_FALSE(s.listMode());
    // Changes the stored values behind the running screen, which has already read the old ones.
    env->viewListMode = true;
    env->viewGridColumns = 4;
    testing_support::runTask(s.reloadViewSettings());
    EXPECT_TRUE(s.listMode());
    EXPECT_EQ(s.gridColumns(), 4);
}

TEST_F(LibraryScreenStateTest, NewMarksAndProgressReachTheRows) {
    // Ages are measured from the fake's clock. 3600 seconds are an hour, while 700000 lie beyond
    // the 604800 seconds of seven days.
    const qint64 now = env->clock.toSecsSinceEpoch();
    env->library.videos = {video(QStringLiteral("fresh"), {}, now - 3600),
                           video(QStringLiteral("old"), {}, now - 700000)};
    env->library.recents = {recent(QStringLiteral("old"), 99000, 100000)};
    LibraryScreenState& s = started();
    const VideoListModel& rows = *s.videosModel();
    // Row 0 is "fresh", because the starting order puts the newest first. Row 1 is "old", which is
    // 99 percent watched.
    EXPECT_TRUE(rows.data(rows.index(0), VideoListModel::IsNewRole).toBool());
    EXPECT_TRUE(rows.data(rows.index(1), VideoListModel::WatchedRole).toBool());
}

TEST_F(LibraryScreenStateTest, TappingAVideoPlaysTheVisibleListAndThenRefreshesTheRecents) {
    LibraryScreenState& s = started();
    // Stored after the first load, so the screen has no recents yet. They can reach it only
    // through the refresh that follows the playback.
    env->library.recents = {recent(QStringLiteral("b"), 8000, 100000)};
    s.tapVideo(1);
    ASSERT_TRUE(waitUntil([&] { return !s.recents().isEmpty(); }));
    ASSERT_EQ(env->played.size(), 1);
    // The player gets the whole visible list and the index of the tapped video, not that video
    // alone.
    EXPECT_EQ(idsOf(env->played.first().videos), idsOf(s.visibleAllVideos()));
    EXPECT_EQ(env->played.first().index, 1);
    EXPECT_EQ(env->played.first().options.heroTag, QStringLiteral("all:b"));
    // 8000 of 100000 ms lies past the five seconds and far below 95 percent, so the refreshed
    // entry qualifies.
    EXPECT_EQ(s.continueWatchingItems().size(), 1);
}

TEST_F(LibraryScreenStateTest, AContinueWatchingTilePlaysThatVideoAlone) {
    env->library.recents = {recent(QStringLiteral("c"), 8000, 100000)};
    LibraryScreenState& s = started();
    // The index counts within the continue watching row. In the library "c" is at 2, so using the
    // wrong list would play "a".
    s.openContinue(0);
    ASSERT_EQ(env->played.size(), 1);
    EXPECT_EQ(idsOf(env->played.first().videos), QStringList{QStringLiteral("c")});
    // The tag begins with the list the video was opened from, so "c" has a different tag here than
    // in the full list.
    EXPECT_EQ(env->played.first().options.heroTag, QStringLiteral("continue:c"));
}

TEST_F(LibraryScreenStateTest, TheStarFlipsTheFavouriteAndTheCounts) {
    LibraryScreenState& s = started();
    s.toggleFavoriteAt(0);
    // The star takes effect asynchronously, so the count is read only after the id has arrived.
    ASSERT_TRUE(waitUntil([&] { return s.favoriteIds().contains(QStringLiteral("a")); }));
    EXPECT_EQ(s.favoriteCount(), 1);
    s.toggleFavoriteAt(0);
    ASSERT_TRUE(waitUntil([&] { return s.favoriteIds().isEmpty(); }));
    EXPECT_EQ(s.favoriteCount(), 0);
}

TEST_F(LibraryScreenStateTest, TheMeSectionGetsTheLibraryFigures) {
    // "b" has no known size, so the total is 100 + 50 = 150.
    env->library.sizes = {{QStringLiteral("a"), 100}, {QStringLiteral("c"), 50}};
    env->library.playlists = {Playlist{QStringLiteral("1"), QStringLiteral("P"), {}}};
    // "gone" belongs to no video in the library, so only one of the two stored favourites is
    // counted.
    env->library.favorites = {QStringLiteral("b"), QStringLiteral("gone")};
    LibraryScreenState& s = started();
    EXPECT_EQ(s.videoCount(), 3);
    EXPECT_EQ(s.totalBytes(), 150);
    EXPECT_EQ(s.playlistCount(), 1);
    EXPECT_EQ(s.favoriteCount(), 1);
}

TEST_F(LibraryScreenStateTest, CreatedFoldersWithoutVideosAreKept) {
    env->library.created = {QStringLiteral("Movies/New/"), QStringLiteral("Movies/Trips/")};
    env->library.folderPaths = {{QStringLiteral("f"), QStringLiteral("movies/trips/")}};
    LibraryScreenState& s = started();
    EXPECT_EQ(s.emptyCreatedFolders(), QStringList{QStringLiteral("Movies/New/")});
}

// ---- files opened from outside ----

TEST_F(LibraryScreenStateTest, AForwardedFilePopsToTheHomeAndPlaysWithoutStreamHistory) {
    started();
    // The started screen has left its listener with the environment; calling it directly plays the
    // part of a file arriving from outside.
    ASSERT_TRUE(env->openedListener);
    const PlayItem file = PlayItem::network(QUrl::fromLocalFile(QStringLiteral("/v/new.mkv")));
    env->openedListener(file);
    EXPECT_EQ(env->popsToRoot, 1);
    ASSERT_EQ(env->played.size(), 1);
    ASSERT_EQ(env->played.first().items.size(), 1);
    EXPECT_EQ(env->played.first().items.first().id(), file.id());
    EXPECT_EQ(env->played.first().index, 0);
    // The item is made with PlayItem::network(), but its URL is a local file, and that leaves no
    // stream record.
    EXPECT_TRUE(env->streamsRecorded.isEmpty());
}

TEST_F(LibraryScreenStateTest, AnOpenedStreamIsRecordedWithItsTitleUnlessItIsTheUrlsName) {
    started();
    const QUrl url(QStringLiteral("https://example.com/live/channel.m3u8"));
    env->openedListener(PlayItem::network(url));
    env->openedListener(PlayItem::network(url, QStringLiteral("News")));
    ASSERT_EQ(env->streamsRecorded.size(), 2);
    EXPECT_EQ(env->streamsRecorded.at(0).first, PlayItem::idOf(url));
    // The stream was opened without a title, so none is recorded. Opening the same URL again adds
    // a second record, this time with its title.
    EXPECT_EQ(env->streamsRecorded.at(0).second, std::nullopt);
    EXPECT_EQ(env->streamsRecorded.at(1).second, QStringLiteral("News"));
}

TEST_F(LibraryScreenStateTest, TheLaunchItemPlaysOnceAtStart) {
    env->launchItem = PlayItem::network(QUrl::fromLocalFile(QStringLiteral("/v/launch.mkv")));
    LibraryScreenState& s = started();
    ASSERT_TRUE(waitUntil([&] { return env->played.size() == 1; }));
    // Neither a resume nor further events may play the launch item again or subscribe a second
    // time.
    s.applicationResumed();
    QCoreApplication::processEvents();
    EXPECT_EQ(env->played.size(), 1);
    EXPECT_EQ(env->subscriptions, 1);
}

// ---- the content of a launch with a file ----

enum class AfterStart { Nothing, LaunchPicture, LaunchPageClosed };

struct LaunchContentCase {
    const char* name;
    bool launchItem;
    AfterStart after;
    // What contentShown() answers before and just after start(); contentAfter is its answer once
    // the chosen event has happened.
    bool contentAtStart;
    bool contentAfter;
};

// Only a launch item holds the content back. The picture and the closed page each end the wait
// alone, so a launch video closed before its first picture still gives way to the home.
const LaunchContentCase kLaunchContent[] = {
    {"WithoutALaunchItemItIsBuiltAtOnce", false, AfterStart::Nothing, true, true},
    {"ALaunchItemHoldsItBackUntilItsPicture", true, AfterStart::Nothing, false, false},
    {"TheLaunchItemsFirstPictureBringsIt", true, AfterStart::LaunchPicture, false, true},
    {"TheLaunchPageClosedBeforeItsPictureBringsIt", true, AfterStart::LaunchPageClosed, false,
     true},
};

class LaunchContent : public LibraryScreenStateTest,
                      public ::testing::WithParamInterface<LaunchContentCase> {};

TEST_P(LaunchContent, IsBuiltAndLoadedOnlyWhenThePictureNoLongerWaitsForIt) {
    const LaunchContentCase& c = GetParam();
    if (c.launchItem) {
        env->launchItem = PlayItem::network(QUrl::fromLocalFile(QStringLiteral("/v/launch.mkv")));
    }
    // Both gates begin closed, so neither event can happen until the test opens its gate.
    env->launchPicture = std::make_shared<Gate>();
    env->pageOpen = std::make_shared<Gate>();
    state = std::make_unique<LibraryScreenState>(env);
    EXPECT_EQ(state->contentShown(), c.contentAtStart) << "known before QML builds the content";
    state->start();
    QCoreApplication::processEvents();
    EXPECT_EQ(state->contentShown(), c.contentAtStart);
    // The library isn't read while the content is held back, so a waiting start makes no load at
    // all.
    EXPECT_EQ(env->loads, c.contentAtStart ? 1 : 0);
    EXPECT_EQ(env->played.size(), c.launchItem ? 1 : 0) << "the launch item plays at once";
    switch (c.after) {
    case AfterStart::Nothing:
        break;
    case AfterStart::LaunchPicture:
        env->launchPicture->open();
        break;
    case AfterStart::LaunchPageClosed:
        env->pageOpen->open();
        break;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(state->contentShown(), c.contentAfter);
    if (c.contentAfter) {
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }));
        EXPECT_EQ(env->loads, 1) << "one first load, whatever brought the content";
        EXPECT_EQ(state->videoCount(), 3);
    } else {
        EXPECT_EQ(env->loads, 0);
        EXPECT_TRUE(state->loading()) << "the skeleton stays until the content is built";
    }
    // A later trigger changes nothing.
    env->launchPicture->open();
    env->pageOpen->open();
    QCoreApplication::processEvents();
    // With both gates open the content is there in each case: the one that was still waiting gets
    // it now, and the others see a trigger that comes too late to matter.
    EXPECT_TRUE(state->contentShown());
    // A late trigger must not load again, so the count ends at one in all four cases.
    EXPECT_TRUE(waitUntil([&] { return env->loads == 1 && !state->loading(); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, LaunchContent, ::testing::ValuesIn(kLaunchContent),
                         testing_support::CaseName{});

// ---- update offer ----

TEST_F(LibraryScreenStateTest, WithUiTestNoUpdateCheckRuns) {
    env->uiTestSet = true;
    // An update is there to be found, so only the UI test setting can explain that no check runs,
    // neither from the start nor from the explicit call.
    env->update = QVariant(QStringLiteral("2.0"));
    LibraryScreenState& s = started();
    runTask(s.offerUpdate());
    EXPECT_EQ(env->updateChecks, 0);
    EXPECT_TRUE(env->updatesShown.isEmpty());
}

TEST_F(LibraryScreenStateTest, AnUpdateFoundWhileAPageCoversTheHomeIsNotShown) {
    env->update = QVariant(QStringLiteral("2.0"));
    env->homeTop = false;
    LibraryScreenState& s = started();
    runTask(s.offerUpdate());
    // The check does run; only showing its result depends on the home being on top. The exact
    // number is left open, because starting the screen may add a check of its own.
    EXPECT_GE(env->updateChecks, 1);
    EXPECT_TRUE(env->updatesShown.isEmpty());
    env->homeTop = true;
    // The update withheld before has not been used up: a new offer with the home on top shows it,
    // and shows it once.
    runTask(s.offerUpdate());
    EXPECT_EQ(env->updatesShown, QList<QVariant>{QVariant(QStringLiteral("2.0"))});
}

TEST_F(LibraryScreenStateTest, ReturningFromSettingsReloadsTheLibraryAndTheViewSettings) {
    LibraryScreenState& s = started();
    ASSERT_FALSE(s.listMode());
    const int before = env->loads;
    // What an import on the settings page leaves in the store.
    env->viewListMode = true;
    env->viewGridColumns = 5;
    // The task finishes only after both reloads, so the results can be read without waiting.
    runTask(s.openSettingsTask());
    EXPECT_EQ(env->settingsOpened, 1);
    EXPECT_EQ(env->loads, before + 1);
    EXPECT_TRUE(s.listMode());
    EXPECT_EQ(s.gridColumns(), 5);
}

} // namespace
