// The home screen's tabs, selection and selection bar through LibraryScreenState over the fake
// environment: the selection's transitions, the floating button, "Select all" per tab, the
// controls of the bar and what follows each action, the Folders, Playlists and Favorites tabs.

#include "app/library/home/library_screen_state.h"
#include "app/library/scan/desktop_media.h"

#include "support/case_name.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "tests/app/library/fake_library_environment.h"
#include "tests/app/library/test_assets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using home_testing::FakeLibraryEnvironment;
using home_testing::folder;
using home_testing::idsOf;
using home_testing::TestFolder;
using home_testing::video;
using testing_support::Gate;
using testing_support::runTask;
using testing_support::waitUntil;
using Role = SelectionControl::Role;

// Reads one role of every row from top to bottom, so a comparison with the result checks the order
// as well as the texts.
QStringList names(const QAbstractItemModel& model, int role) {
    QStringList all;
    for (int row = 0; row < model.rowCount(); ++row) {
        all << model.data(model.index(row, 0), role).toString();
    }
    return all;
}

// A test shapes the fake environment first and then calls started(), which loads from it. The
// environment is declared before the state, so the state is destroyed first.
class HomeTabsTest : public ::testing::Test {
protected:
    HomeTabsTest() : env(std::make_shared<FakeLibraryEnvironment>()) {
        // The titles are in alphabetical order, so rows 0 to 3 of the Videos tab are a, b, c and
        // d. Row numbers throughout these tests count on it.
        env->library.videos = {video(QStringLiteral("a"), QStringLiteral("Alpha")),
                               video(QStringLiteral("b"), QStringLiteral("Bravo")),
                               video(QStringLiteral("c"), QStringLiteral("Charlie")),
                               video(QStringLiteral("d"), QStringLiteral("Delta"))};
        // Fixes the desktop answer so that the controls do not depend on the machine running the
        // tests. The override is global, so the destructor has to clear it for the tests that
        // follow.
        DesktopMedia::setActiveForTesting(true);
    }
    ~HomeTabsTest() override { DesktopMedia::setActiveForTesting(std::nullopt); }

    // Builds the state and waits for its first load. What a test wants in that load must be in the
    // environment before this call. The reference stays valid until the state is replaced, which a
    // second call would do.
    LibraryScreenState& started() {
        state = std::make_unique<LibraryScreenState>(env);
        state->start();
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns a reference.
        EXPECT_TRUE(waitUntil([&] { return state->loaded(); }));
        return *state;
    }

    // Waits until the loads started so far have run (each load asks for the sort order once).
    void settle(int loadsBefore) {
        EXPECT_TRUE(waitUntil([&] { return env->loads > loadsBefore; }));
        QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeLibraryEnvironment> env;
    std::unique_ptr<LibraryScreenState> state;
};

// ---- the selection's transitions ----

struct TransitionCase {
    const char* name;
    // Receives the environment too, so that a row can change an answer or the library in the
    // middle of its steps.
    std::function<void(LibraryScreenState&, FakeLibraryEnvironment&)> events;
    QStringList selected;
    bool searching;
    QString searchText;
};

class SelectionTransition : public HomeTabsTest,
                            public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(SelectionTransition, EndsInTheTableState) {
    LibraryScreenState& s = started();
    GetParam().events(s, *env);
    // Lets work that the events have queued run before the result is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.selected(), GetParam().selected);
    // Selecting is the same as having something selected; no row may end in selection mode with an
    // empty selection.
    EXPECT_EQ(s.selecting(), !GetParam().selected.isEmpty());
    EXPECT_EQ(s.searching(), GetParam().searching);
    EXPECT_EQ(s.searchText(), GetParam().searchText);
}

// These must stay above the tables that use them: objects at namespace scope in one source file
// are initialised from top to bottom, and the tables copy the strings while they are built.
const QString a = QStringLiteral("a");
const QString b = QStringLiteral("b");
const QString c = QStringLiteral("c");

const TransitionCase kTransitions[] = {
    {"LongPressStartsWithOneId", [](auto& s, auto&) { s.longPressVideo(0); }, {a}, false, {}},
    {"TapAddsAnUnselectedVideo",
     [](auto& s, auto&) {
         s.longPressVideo(0);
         s.tapVideo(1);
     },
     {a, b},
     false,
     {}},
    {"LongPressAddsAnUnselectedVideoToo",
     [](auto& s, auto&) {
         // Row 2 is picked before row 0 and the expected list is c, a: the selection keeps the
         // order of picking, not that of the library.
         s.longPressVideo(2);
         s.longPressVideo(0);
     },
     {c, a},
     false,
     {}},
    {"TappingTheOnlySelectedVideoEndsIt",
     [](auto& s, auto&) {
         s.longPressVideo(1);
         // A tap on a selected video takes it out again, and with nothing left the selection mode
         // ends too.
         s.tapVideo(1);
     },
     {},
     false,
     {}},
    {"TheCloseButtonEndsIt",
     [](auto& s, auto&) {
         s.longPressVideo(0);
         s.tapVideo(1);
         s.exitSelection();
     },
     {},
     false,
     {}},
    {"BackEndsIt",
     [](auto& s, auto&) {
         s.longPressVideo(0);
         s.handleBack();
     },
     {},
     false,
     {}},
    {"ASucceededActionEndsIt",
     [](auto& s, auto&) {
         s.longPressVideo(0);
         runTask(s.selectionBar()->addSelectedToPlaylist());
     },
     {},
     false,
     {}},
    {"AFailedActionKeepsIt",
     [](auto& s, auto& env) {
         // The answer has to be changed before the action runs. A selection that survives a
         // failure lets the user try again without picking anew.
         env.addToPlaylistAnswer = false;
         s.longPressVideo(0);
         runTask(s.selectionBar()->addSelectedToPlaylist());
     },
     {a},
     false,
     {}},
    {"ALoadThatLeavesNoSelectedIdEndsIt",
     [](auto& s, auto& env) {
         s.longPressVideo(0);
         // Takes the selected video a out of the library, so the load that follows finds none of
         // the selected ids and has to drop the selection.
         env.library.videos.removeFirst();
         runTask(s.loadLibrary());
     },
     {},
     false,
     {}},
    {"TheSearchButtonOpensTheSearch", [](auto& s, auto&) { s.toggleSearch(); }, {}, true, {}},
    {"ClosingTheSearchEmptiesItsText",
     [](auto& s, auto&) {
         s.toggleSearch();
         s.setSearchText(QStringLiteral("al"));
         // The second toggle closes the search and must also clear "al", otherwise a hidden filter
         // would go on narrowing the lists.
         s.toggleSearch();
     },
     {},
     false,
     {}},
    {"BackClosesTheSearch",
     [](auto& s, auto&) {
         s.toggleSearch();
         s.setSearchText(QStringLiteral("al"));
         s.handleBack();
     },
     {},
     false,
     {}},
    {"ASectionSwitchClosesTheSearch",
     [](auto& s, auto&) {
         s.toggleSearch();
         s.setSearchText(QStringLiteral("al"));
         s.openSection(3);
     },
     {},
     false,
     {}},
    {"ALongPressWhileSearchingKeepsTheSearch",
     [](auto& s, auto&) {
         s.toggleSearch();
         s.setSearchText(QStringLiteral("r"));
         // Rows count within the filtered list. With "r" only Bravo and Charlie are left, so row 0
         // is b and not a.
         s.longPressVideo(0);
     },
     {b},
     true,
     QStringLiteral("r")},
    {"BackWhileSearchingAndSelectingEndsTheSelectionFirst",
     [](auto& s, auto&) {
         s.toggleSearch();
         s.setSearchText(QStringLiteral("r"));
         s.longPressVideo(0);
         // One step back undoes one layer: the selection goes, while the search stays open with
         // its text.
         s.handleBack();
     },
     {},
     true,
     QStringLiteral("r")},
};
INSTANTIATE_TEST_SUITE_P(Cases, SelectionTransition, ::testing::ValuesIn(kTransitions),
                         testing_support::CaseName{});

// ---- the floating button ----

struct ButtonCase {
    const char* name;
    int tab;
    bool searching;
    bool selecting;
    int section;
    LibraryScreenState::NewButton button;
};

class FloatingButton : public HomeTabsTest, public ::testing::WithParamInterface<ButtonCase> {};

// The order of the steps matters. The long press needs the Videos tab, so it comes before the tab
// changes, and the search is opened last because a section switch closes it.
TEST_P(FloatingButton, ShowsOnlyWhereTheTableSays) {
    const ButtonCase& row = GetParam();
    LibraryScreenState& s = started();
    if (row.selecting) {
        s.longPressVideo(0);
    }
    s.openSection(row.section);
    s.setVideoTab(row.tab);
    if (row.searching) {
        s.toggleSearch();
    }
    EXPECT_EQ(s.newButton(), row.button);
}

using Button = LibraryScreenState::NewButton;
// The first four rows differ only in the tab. The last three use tabs 1 and 2, which have a button
// otherwise, so None there can only come from the search, the selection or the section.
const ButtonCase kButtons[] = {
    {"VideosTabHasNone", 0, false, false, 0, Button::None},
    {"FoldersTabCreatesAFolder", 1, false, false, 0, Button::NewFolder},
    {"PlaylistsTabCreatesAPlaylist", 2, false, false, 0, Button::NewPlaylist},
    {"FavoritesTabHasNone", 3, false, false, 0, Button::None},
    {"NoneWhileSearching", 1, true, false, 0, Button::None},
    {"NoneWhileSelecting", 2, false, true, 0, Button::None},
    {"NoneInAnotherSection", 2, false, false, 3, Button::None},
};
INSTANTIATE_TEST_SUITE_P(Cases, FloatingButton, ::testing::ValuesIn(kButtons),
                         testing_support::CaseName{});

TEST_F(HomeTabsTest, TheFloatingButtonWaitsForTheFirstLoad) {
    auto gate = std::make_shared<Gate>();
    // Holds the first load at the gate. Tab 1 would offer a new folder, so the None read before
    // the gate opens shows that the button depends on the load and not just on the tab.
    env->loadGates = {gate};
    state = std::make_unique<LibraryScreenState>(env);
    state->start();
    state->setVideoTab(1);
    EXPECT_EQ(state->newButton(), Button::None);
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return state->loaded(); }));
    EXPECT_EQ(state->newButton(), Button::NewFolder);
}

// ---- "Select all" ----

struct SelectAllCase {
    const char* name;
    int tab;
    const char* search;
    // Selected before, by row of the Videos tab.
    int preselectedRow;
    QStringList expected;
};

class SelectAll : public HomeTabsTest, public ::testing::WithParamInterface<SelectAllCase> {};

// The preselected row is pressed while the Videos tab is shown, before the tab and the search
// change, because only there does the row number mean what the table says.
TEST_P(SelectAll, AddsWhatTheTabShowsUnderTheSearch) {
    const SelectAllCase& row = GetParam();
    env->library.favorites = {QStringLiteral("b"), QStringLiteral("d")};
    LibraryScreenState& s = started();
    s.longPressVideo(row.preselectedRow);
    s.setVideoTab(row.tab);
    // An empty text leaves the search closed rather than opening it with no text.
    if (*row.search != '\0') {
        s.toggleSearch();
        s.setSearchText(QString::fromUtf8(row.search));
    }
    EXPECT_TRUE(s.selectionBar()->triggerRole(Role::SelectAll));
    EXPECT_EQ(s.selected(), row.expected);
}

// Select all adds and never removes. In the first row c was picked already, so it stays in front
// and a, b, d follow in library order. Under "ar" only Charlie matches, yet a stays although the
// search hides it; in the Favorites rows a stays without being a favourite.
const SelectAllCase kSelectAll[] = {
    {"VideosTabTakesEveryVideoAfterThoseSelected", 0, "", 2, {c, a, b, QStringLiteral("d")}},
    {"VideosTabUnderASearchTakesTheMatches", 0, "ar", 0, {a, c}},
    {"FavoritesTabTakesOnlyFavourites", 3, "", 0, {a, b, QStringLiteral("d")}},
    {"FavoritesTabUnderASearchTakesTheMatchingFavourites", 3, "del", 0, {a, QStringLiteral("d")}},
};
INSTANTIATE_TEST_SUITE_P(Cases, SelectAll, ::testing::ValuesIn(kSelectAll),
                         testing_support::CaseName{});

// ---- the selection bar's controls ----

struct ControlsCase {
    const char* name;
    bool desktop;
    int selected; // the first n videos
    std::vector<Role> buttons;
    std::vector<Role> entries;
    // Applies to the buttons in the bar only; the test does not compare the state of menu entries.
    bool enabled;
};

class SelectionControls : public HomeTabsTest,
                          public ::testing::WithParamInterface<ControlsCase> {};

TEST_P(SelectionControls, AreTheTableOfTheRoadAndTheSelection) {
    const ControlsCase& row = GetParam();
    // Replaces the fixture's desktop setting, and does so before the state is built.
    DesktopMedia::setActiveForTesting(row.desktop);
    LibraryScreenState& s = started();
    for (int i = 0; i < row.selected; ++i) {
        s.longPressVideo(i);
    }
    std::vector<Role> buttons;
    std::vector<Role> entries;
    // Splits the single list into bar and menu while keeping its order, so the comparisons below
    // also fix the order in which the controls appear.
    for (const SelectionControl& control : s.selectionBar()->controls()) {
        (control.inMenu ? entries : buttons).push_back(control.role);
        if (!control.inMenu) {
            EXPECT_EQ(control.enabled, row.enabled) << control.text.toStdString();
        }
    }
    EXPECT_EQ(buttons, row.buttons);
    EXPECT_EQ(entries, row.entries);
}

// Details, Show in folder and Rename need exactly one video and vanish at two. Move, Copy and
// Rename belong to the phone, Show in folder to the desktop. With nothing selected the desktop
// keeps the same controls as for two, but its buttons are disabled.
const ControlsCase kControls[] = {
    {"DesktopOne",
     true,
     1,
     {Role::Share, Role::Delete, Role::More},
     {Role::SelectAll, Role::AddToPlaylist, Role::ShowInFolder, Role::Details},
     true},
    {"DesktopTwo",
     true,
     2,
     {Role::Share, Role::Delete, Role::More},
     {Role::SelectAll, Role::AddToPlaylist},
     true},
    {"PhoneOne",
     false,
     1,
     {Role::Move, Role::Share, Role::Delete, Role::More},
     {Role::SelectAll, Role::AddToPlaylist, Role::Copy, Role::Rename, Role::Details},
     true},
    {"PhoneTwo",
     false,
     2,
     {Role::Move, Role::Share, Role::Delete, Role::More},
     {Role::SelectAll, Role::AddToPlaylist, Role::Copy},
     true},
    {"NothingSelectedDisablesEveryButton",
     true,
     0,
     {Role::Share, Role::Delete, Role::More},
     {Role::SelectAll, Role::AddToPlaylist},
     false},
};
INSTANTIATE_TEST_SUITE_P(Cases, SelectionControls, ::testing::ValuesIn(kControls),
                         testing_support::CaseName{});

// ---- what follows an action ----

TEST_F(HomeTabsTest, ADeletionThatRemovesSomeEndsTheSelectionAndReloads) {
    LibraryScreenState& s = started();
    s.longPressVideo(2);
    s.longPressVideo(0);
    // Two videos are sent for deletion and only c is reported deleted. One removed video is enough
    // to end the selection and load again.
    env->deletedAnswer = QStringList{c};
    const int loads = env->loads;
    runTask(s.selectionBar()->deleteSelected());
    ASSERT_EQ(env->actions.size(), 1);
    EXPECT_EQ(env->actions.first().ids, (QStringList{c, a})) << "in the order selected";
    EXPECT_FALSE(s.selecting());
    EXPECT_EQ(env->loads, loads + 1);
}

TEST_F(HomeTabsTest, ACancelledDeletionKeepsTheSelectionAndLoadsNothing) {
    LibraryScreenState& s = started();
    s.longPressVideo(0);
    s.longPressVideo(1);
    // An empty list is the answer for a cancelled question: nothing was removed, so there is
    // nothing to reload and the selection must survive.
    env->deletedAnswer = QStringList();
    const int loads = env->loads;
    runTask(s.selectionBar()->deleteSelected());
    EXPECT_EQ(s.selected(), (QStringList{a, b}));
    EXPECT_EQ(env->loads, loads);
}

TEST_F(HomeTabsTest, SharingHandsTheSelectedVideosInLibraryOrderAndKeepsTheSelection) {
    LibraryScreenState& s = started();
    s.longPressVideo(3);
    s.longPressVideo(1);
    EXPECT_TRUE(s.selectionBar()->triggerRole(Role::Share));
    // Triggering a role only starts the action, so the test has to wait for the fake to record it.
    ASSERT_TRUE(waitUntil([&] { return !env->shared.isEmpty(); }));
    // Picked as d, b but shared as b, d: sharing follows the library, whereas deletion passes the
    // ids in the order of picking.
    EXPECT_EQ(idsOf(env->shared.first()), (QStringList{b, QStringLiteral("d")}));
    EXPECT_TRUE(s.selecting());
}

TEST_F(HomeTabsTest, DetailsAndRenameGoToTheSingleSelectedVideo) {
    // Rename is offered only off the desktop, so the fixture's setting has to be changed before
    // the state is built.
    DesktopMedia::setActiveForTesting(false);
    LibraryScreenState& s = started();
    s.longPressVideo(2);
    EXPECT_TRUE(s.selectionBar()->triggerRole(Role::Details));
    // Comes straight after Details on the same selection. Details must leave that selection alone,
    // or the rename would have no video to work on.
    EXPECT_TRUE(s.selectionBar()->triggerRole(Role::Rename));
    ASSERT_TRUE(waitUntil([&] { return env->actions.size() == 2; }));
    EXPECT_EQ(env->actions.at(0).name, QStringLiteral("details"));
    EXPECT_EQ(env->actions.at(1).name, QStringLiteral("rename"));
    EXPECT_EQ(env->actions.at(1).ids, QStringList{c});
    ASSERT_TRUE(waitUntil([&] { return !s.selecting(); })) << "a rename that worked ends it";
}

TEST_F(HomeTabsTest, RecentOpensItsPageWithTheLibraryAndThenRefreshesTheRecents) {
    LibraryScreenState& s = started();
    RecentEntry entry;
    entry.assetId = a;
    entry.pos = 60000;
    entry.dur = 100000;
    // Stored after the first load on purpose: the item counted below can then come only from the
    // refresh that follows the closing of the page.
    env->library.recents = {entry};
    runTask(s.openRecentTask());
    // The number is the size of the library handed to the page, which is four videos here.
    EXPECT_EQ(env->pagesOpened, QStringList{QStringLiteral("recent:4")});
    EXPECT_EQ(s.continueWatchingItems().size(), 1);
}

// ---- the Folders tab ----

class FoldersTab : public HomeTabsTest {
protected:
    // The base fixture has already filled the library, so the folders can take their videos from
    // it: one in Alpha, two in Beach and one in Secret, which is hidden and must not get a row.
    FoldersTab() {
        alpha = folder(QStringLiteral("/v/Alpha"), {env->library.videos.at(0)});
        beach = folder(QStringLiteral("/v/Beach"),
                       {env->library.videos.at(1), env->library.videos.at(2)});
        secret = folder(QStringLiteral("/v/Secret"), {env->library.videos.at(3)});
        env->library.folders = {alpha, beach, secret};
        env->library.hiddenFolderIds = {secret->id};
    }

    // Reaches through the state, so it may be called only after started().
    FolderListModel& rows() { return *state->foldersTab()->rows(); }
    // Not a passive read: asking for the count text is what makes the row request its folder's
    // contents. The first call therefore gives the placeholder and a later one the answer.
    QString countText(int row) {
        return rows().data(rows().index(row), FolderListModel::CountTextRole).toString();
    }

    std::shared_ptr<TestFolder> alpha, beach, secret;
};

TEST_F(FoldersTab, ListsTheFoldersShownThenTheEmptyCreatedOnesUnderTheSearch) {
    // Trips is stored before Beaches and is listed first, so the created folders keep their stored
    // order below the real ones instead of being sorted in among them.
    env->library.created = {QStringLiteral("Movies/Trips/"), QStringLiteral("Movies/Beaches/")};
    LibraryScreenState& s = started();
    EXPECT_EQ(names(rows(), FolderListModel::NameRole),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beach"),
                           QStringLiteral("Trips"), QStringLiteral("Beaches")}))
        << "the hidden folder is left out";
    s.toggleSearch();
    // Capitals on purpose: the match ignores case. It finds Beach and Beaches, and the created
    // folder's key is its path behind "empty:", which keeps it apart from a real folder.
    s.setSearchText(QStringLiteral("BEA"));
    EXPECT_EQ(names(rows(), FolderListModel::KeyRole),
              (QStringList{QStringLiteral("/v/Beach"), QStringLiteral("empty:Movies/Beaches/")}))
        << "the folder's name matches even though no video title does";
}

TEST_F(FoldersTab, ARowReadsItsCountOnceAViewAsksAndAFailingFolderKeepsThePlaceholder) {
    beach->fails = true;
    started();
    EXPECT_EQ(countText(0), QString::fromUtf8("… videos"));
    EXPECT_EQ(countText(1), QString::fromUtf8("… videos"));
    // Waiting here reads the count again and again until the answer for Alpha has come in.
    ASSERT_TRUE(waitUntil([&] { return countText(0) == QStringLiteral("1 video"); }));
    // Gives the failure of Beach time to arrive, so that the placeholder checked next is the
    // outcome and not just an early reading.
    QCoreApplication::processEvents();
    EXPECT_EQ(countText(1), QString::fromUtf8("… videos"));
    EXPECT_EQ(rows().data(rows().index(1), FolderListModel::PictureKeyRole).toString(), QString());
    EXPECT_NE(rows().data(rows().index(0), FolderListModel::PictureKeyRole).toString(), QString());
    const int asked = alpha->asked;
    countText(0);
    QCoreApplication::processEvents();
    // A row scrolled in and out of sight reads its texts many times, and reading the folder each
    // time would be wasteful.
    EXPECT_EQ(alpha->asked, asked) << "an answer is kept";
}

TEST_F(FoldersTab, AnAnswerForAFolderNoLongerShownIsDropped) {
    auto gate = std::make_shared<Gate>();
    beach->gate = gate;
    LibraryScreenState& s = started();
    countText(1);
    // The request must really be waiting at the gate before the search changes, otherwise no
    // answer would be on its way while the row is gone.
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() > 0; }));
    s.toggleSearch();
    // Only Alpha matches, so Beach has no row at the moment its answer arrives.
    s.setSearchText(QStringLiteral("alp"));
    gate->open();
    QCoreApplication::processEvents();
    s.setSearchText(QString());
    ASSERT_EQ(names(rows(), FolderListModel::NameRole).value(1), QStringLiteral("Beach"));
    // This read does two jobs: it shows that the late answer was not kept, and it starts a new
    // request. The gate is open by now, so that one can finish with the two videos b and c.
    EXPECT_EQ(countText(1), QString::fromUtf8("… videos"))
        << "the answer came while the row was not shown";
    ASSERT_TRUE(waitUntil([&] { return countText(1) == QStringLiteral("2 videos"); }))
        << "shown again, it asks again";
}

TEST_F(FoldersTab, HidingWithoutAPinShowsTheLastingMessageWhoseActionOpensTheSettings) {
    LibraryScreenState& s = started();
    runTask(s.foldersTab()->confirmHideFolder(alpha));
    ASSERT_EQ(env->lasting.size(), 1);
    EXPECT_EQ(env->lasting.first().text,
              QStringLiteral("Set a PIN in Settings first to hide a folder"));
    EXPECT_EQ(env->lasting.first().actionLabel, QStringLiteral("Set PIN"));
    // Without a PIN the user is not even asked, and the folder stays where it is.
    EXPECT_TRUE(env->questions.isEmpty());
    EXPECT_TRUE(env->hiddenNow.isEmpty());
    const int loads = env->loads;
    env->lasting.first().action();
    // The message's action runs on its own, so both effects are awaited together: the settings
    // opened once, and one more load after them.
    ASSERT_TRUE(waitUntil([&] { return env->settingsOpened == 1 && env->loads == loads + 1; }));
}

struct HideCase {
    const char* name;
    bool answer;
    QStringList hidden;
    QStringList rowsAfter;
};

class HideFolder : public FoldersTab, public ::testing::WithParamInterface<HideCase> {};

// The question is asked in both cases. Only a yes hides the folder, and the task ends after the
// reload, so the rows can be read without any waiting.
TEST_P(HideFolder, WithAPinAsksFirst) {
    env->pin = true;
    env->hideAnswer = GetParam().answer;
    LibraryScreenState& s = started();
    runTask(s.foldersTab()->confirmHideFolder(alpha));
    EXPECT_EQ(env->questions, QStringList{QStringLiteral("hide:Alpha")});
    EXPECT_EQ(env->hiddenNow, GetParam().hidden);
    EXPECT_EQ(names(rows(), FolderListModel::NameRole), GetParam().rowsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HideFolder,
    ::testing::Values(
        HideCase{
            "CancelChangesNothing", false, {}, {QStringLiteral("Alpha"), QStringLiteral("Beach")}},
        HideCase{
            "HideHidesAndReloads", true, {QStringLiteral("/v/Alpha")}, {QStringLiteral("Beach")}}),
    testing_support::CaseName{});

TEST_F(FoldersTab, ATapOpensTheFolderPageAndItsClosingReloads) {
    LibraryScreenState& s = started();
    const int loads = env->loads;
    runTask(s.foldersTab()->openFolder(beach));
    EXPECT_EQ(env->pagesOpened, QStringList{QStringLiteral("folder:/v/Beach")});
    // The task lasts until the page has closed and the reload is done, so the count can be
    // compared at once.
    EXPECT_EQ(env->loads, loads + 1);
}

TEST_F(FoldersTab, ForgettingAnEmptyCreatedFolderAndCreatingOneReload) {
    env->library.created = {QStringLiteral("Movies/Trips/")};
    LibraryScreenState& s = started();
    // Alpha and Beach take rows 0 and 1, so the created folder is row 2. The call gives nothing to
    // wait on, hence the wait for the row to vanish.
    s.foldersTab()->removeCreated(2);
    ASSERT_TRUE(waitUntil([&] { return rows().count() == 2; }));
    EXPECT_EQ(env->createdRemoved, QStringList{QStringLiteral("Movies/Trips/")});

    int loads = env->loads;
    // No name has been prepared, which the fake treats as a cancelled prompt.
    runTask(s.foldersTab()->promptNewFolder());
    EXPECT_EQ(env->loads, loads) << "no folder, no reload";
    env->nameAnswers = {QStringLiteral("Movies/New/")};
    runTask(s.foldersTab()->promptNewFolder());
    EXPECT_EQ(env->loads, loads + 1);
}

// ---- the Playlists tab ----

class PlaylistsTab : public HomeTabsTest {
protected:
    // The ids "gone" and "x" belong to no video in the library, and d is hidden further down. That
    // leaves Trips with c and a, and the other two playlists with nothing to show.
    PlaylistsTab() {
        env->library.playlists = {
            Playlist{QStringLiteral("1"), QStringLiteral("Trips"), {QStringLiteral("gone"), c, a}},
            Playlist{QStringLiteral("2"), QStringLiteral("Empty now"), {QStringLiteral("x")}},
            Playlist{QStringLiteral("3"), QStringLiteral("Hidden one"), {QStringLiteral("d")}},
        };
        env->library.hiddenAssetIds = {QStringLiteral("d")};
    }
    PlaylistListModel& rows() { return *state->playlistsTab()->rows(); }
};

TEST_F(PlaylistsTab, CountsOnlyTheVideosInTheLibraryAndShowsTheFirstOfThem) {
    started();
    EXPECT_EQ(names(rows(), PlaylistListModel::CountTextRole),
              (QStringList{QStringLiteral("2 videos"), QStringLiteral("0 videos"),
                           QStringLiteral("0 videos")}));
    // The size is asserted first because at() below needs the rows to exist.
    ASSERT_EQ(rows().rows().size(), 3);
    ASSERT_TRUE(rows().rows().at(0).first);
    // The picture follows the playlist's own order: "gone" is skipped and c comes next, although a
    // is earlier in the library.
    EXPECT_EQ(rows().rows().at(0).first->id, c);
    EXPECT_FALSE(rows().rows().at(1).first);
    EXPECT_FALSE(rows().rows().at(2).first) << "a video of a hidden folder is not shown";
}

TEST_F(PlaylistsTab, TheSearchMatchesThePlaylistNameNotItsVideos) {
    LibraryScreenState& s = started();
    s.toggleSearch();
    // Alpha is the title of a video inside Trips, so a search that looked into the videos would
    // find a row here.
    s.setSearchText(QStringLiteral("alpha"));
    EXPECT_EQ(rows().count(), 0);
    s.setSearchText(QStringLiteral("trip"));
    EXPECT_EQ(names(rows(), PlaylistListModel::NameRole), QStringList{QStringLiteral("Trips")});
}

TEST_F(PlaylistsTab, RenameAsksWithTheNameAndStoresTheAnswer) {
    LibraryScreenState& s = started();
    const Playlist trips = env->library.playlists.first();
    runTask(s.playlistsTab()->renamePlaylist(trips));
    EXPECT_TRUE(env->playlistsRenamed.isEmpty()) << "cancelled";
    env->nameAnswers = {QStringLiteral("Summer")};
    const int loads = env->loads;
    runTask(s.playlistsTab()->renamePlaylist(trips));
    // The cancelled prompt was recorded as well, so the rename that went through is the second
    // action. Its ids field carries the name offered for editing, not an id.
    ASSERT_EQ(env->actions.size(), 2);
    EXPECT_EQ(env->actions.at(1).ids, QStringList{QStringLiteral("Trips")});
    EXPECT_EQ(env->playlistsRenamed, (QList<std::pair<QString, QString>>{
                                         {QStringLiteral("1"), QStringLiteral("Summer")}}));
    EXPECT_EQ(env->loads, loads + 1);
}

TEST_F(PlaylistsTab, DeleteAsksAndOnlyDeleteRemovesThePlaylist) {
    LibraryScreenState& s = started();
    const Playlist trips = env->library.playlists.first();
    runTask(s.playlistsTab()->deletePlaylist(trips));
    EXPECT_EQ(env->questions, QStringList{QStringLiteral("delete playlist:Trips")});
    EXPECT_TRUE(env->playlistsDeleted.isEmpty());
    // The fake says no unless told otherwise, so the call above stood for a cancelled question.
    env->deletePlaylistAnswer = true;
    runTask(s.playlistsTab()->deletePlaylist(trips));
    EXPECT_EQ(env->playlistsDeleted, QStringList{QStringLiteral("1")});
}

TEST_F(PlaylistsTab, ANewPlaylistIsCreatedOnlyForAName) {
    LibraryScreenState& s = started();
    runTask(s.playlistsTab()->promptNewPlaylist());
    EXPECT_TRUE(env->playlistsCreated.isEmpty());
    env->nameAnswers = {QStringLiteral("Road")};
    runTask(s.playlistsTab()->promptNewPlaylist());
    EXPECT_EQ(env->playlistsCreated, QStringList{QStringLiteral("Road")});
    // The list has been loaded again by the time the task ends, and the new playlist stands after
    // the existing ones.
    EXPECT_EQ(names(rows(), PlaylistListModel::NameRole).last(), QStringLiteral("Road"));
}

TEST_F(PlaylistsTab, ATapOpensThePlaylistPageAndItsClosingReloads) {
    LibraryScreenState& s = started();
    const int loads = env->loads;
    // This playlist has no video left in the library, and it still opens.
    runTask(s.playlistsTab()->openPlaylist(env->library.playlists.at(1)));
    EXPECT_EQ(env->pagesOpened, QStringList{QStringLiteral("playlist:2")});
    EXPECT_EQ(env->loads, loads + 1);
}

// ---- the Favorites tab ----

TEST_F(HomeTabsTest, FavoritesTabShowsTheSortedMatchingFavouritesWithoutNewMarks) {
    const qint64 now = env->clock.toSecsSinceEpoch();
    // Made one minute before the fake clock's time, so the missing new mark below is the tab's
    // doing and not that of an old video.
    env->library.videos.append(video(QStringLiteral("e"), QStringLiteral("Echo"), now - 60));
    // Stored out of order and with an id that no video has: the tab must sort the first three as
    // a, c, e and drop "gone".
    env->library.favorites = {QStringLiteral("e"), c, a, QStringLiteral("gone")};
    LibraryScreenState& s = started();
    // Refers to the live model, so the search further down shows in it without fetching it again.
    const VideoListModel& rows = *s.favoritesTab()->videos();
    EXPECT_EQ(idsOf(rows.videos()), (QStringList{a, c, QStringLiteral("e")}));
    EXPECT_FALSE(rows.data(rows.index(2), VideoListModel::IsNewRole).toBool());
    EXPECT_EQ(rows.data(rows.index(0), VideoListModel::HeroTagRole).toString(),
              QStringLiteral("favorites:a"));
    s.toggleSearch();
    s.setSearchText(QStringLiteral("CH"));
    EXPECT_EQ(idsOf(rows.videos()), (QStringList{c, QStringLiteral("e")}));
}

TEST_F(HomeTabsTest, FavoritesTabPlaysItsOwnListAndTheStarRemovesAVideoAtOnce) {
    env->library.favorites = {a, c};
    LibraryScreenState& s = started();
    s.favoritesTab()->tap(1);
    ASSERT_TRUE(waitUntil([&] { return env->played.size() == 1; }));
    EXPECT_EQ(idsOf(env->played.first().videos), (QStringList{a, c}));
    // The index counts within the favourites. In the whole library c is at position 2, so passing
    // that list or that row would start the wrong video.
    EXPECT_EQ(env->played.first().index, 1);
    EXPECT_EQ(env->played.first().options.heroTag, QStringLiteral("favorites:c"));

    s.favoritesTab()->toggleFavoriteAt(0);
    ASSERT_TRUE(waitUntil([&] { return s.favoritesTab()->videos()->count() == 1; }));
    EXPECT_EQ(idsOf(s.favoritesTab()->videos()->videos()), QStringList{c});
}

TEST_F(HomeTabsTest, AFavouriteUnmarkedWhileALoadRunsDoesNotComeBack) {
    env->library.favorites = {a, b};
    LibraryScreenState& s = started();
    // A reload reads the favourites {a, b}, then waits for its videos.
    auto gate = std::make_shared<Gate>();
    // Set after the first load has finished, so it holds only the reload that comes next.
    env->loadGates = {gate};
    s.reloadLibrary();
    // The reload has run as far as the gate before the call returns. From here on it carries the
    // old favourites a and b.
    ASSERT_EQ(gate->waiting(), 1);
    // Removes a while the reload still holds it. When the reload goes on, its older set must not
    // overwrite this newer one.
    runTask(s.toggleFavorite(env->library.videos.at(0)));
    ASSERT_FALSE(s.favoriteIds().contains(a));
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 0; }));
    // An empty gate says only that the load has moved on, not that it is done. The two rounds let
    // the rest of it run, so that a wrong overwrite would have happened before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.favoriteIds(), QSet<QString>{b});
    EXPECT_EQ(idsOf(s.favoritesTab()->videos()->videos()), QStringList{b});
}

} // namespace
