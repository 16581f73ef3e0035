// The library's pages as a user meets them, by clicks, drags and keys over the program's own
// environment (see library_views_fixture.h): the folder page (delete, pull to refresh, Select all
// under a search, the back order, a sort and a list mode that the home follows), the playlist
// page (drag reorder, remove, the empty text, a playlist deleted elsewhere), the recent page, the
// details dialog, "Folders on this PC" and the recycle bin of the phone road with the files
// channel answered in process.
//
// With VEXALUNE_SCREENSHOTS set to a folder, the tests also save the pictures of the README there.

#include "app/async/detach.h"
#include "app/library/home/app_library_environment.h"
#include "app/library/pages/desktop_folders_screen_state.h"
#include "app/library/pages/folder_screen_state.h"
#include "app/library/pages/library_pages.h"
#include "app/library/pages/playlist_screen_state.h"
#include "app/library/pages/recent_screen_state.h"
#include "app/library/pages/trash_screen_state.h"
#include "app/look/path_text.h"
#include "app/platform/phone_channel_names.h"

#include "engine/method_channel.h"

#include "support/fake_pickers.h"
#include "support/gate.h"
#include "tests/app/library/library_views_fixture.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// The QML module is linked in as a static plugin, and without this line its types would not be
// registered in the test program.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

// The software scene graph of Qt 6.4 keeps some image textures when the window goes (see
// home_views_test.cpp); only in this executable, which renders.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads one pattern per line and drops a leak when a function on its allocation
    // stack matches.
    return "leak:QSGTexture::QSGTexture\n"
           "leak:QPixmap::fromImage\n"
           "leak:QImageData::create\n";
}

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

class LibraryScreens : public library_views::LibraryViews {
protected:
    void SetUp() override {
        LibraryViews::SetUp();
        // The scan is reused for five seconds after it ended; the tests move this clock on
        // instead of waiting.
        DesktopMedia::setClockForTesting([this] { return clockMs_; });
    }
    // The pages are popped while the window and the environment still exist, and the pause lets
    // their transition end. The pickers are taken away after the base has cleaned up, so a page
    // does not lose them while it is still open.
    void TearDown() override {
        Navigator::instance().popToRoot();
        QTest::qWait(100);
        LibraryViews::TearDown();
        DesktopMedia::setPickersForTesting(nullptr);
    }

    // The page on top of the navigator.
    QQuickItem* page() {
        // Null while there is no stack yet, which the helpers below pass on and do not follow.
        QQuickItem* stack = item(u"navigator"_s);
        return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    }
    // Gives null as well when the page on top has a state of another type, so a test that checks
    // the result also checks that it is on the right page.
    template <class State> State* pageState() {
        QQuickItem* top = page();
        return top ? top->property("screen").value<State*>() : nullptr;
    }
    QQuickItem* onPage(const QString& name) { return testing_support::findItem(page(), name); }
    // Waits for the page's named item to show and be enabled, then clicks it.
    void clickOnPage(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
        QQuickItem* found = nullptr;
        // The item is looked up anew on each try, as a page may build it late or replace it. A
        // failed ASSERT leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(waitUntil([&] {
            found = onPage(name);
            return found && found->isVisible() && found->isEnabled();
        })) << name.toStdString();
        QTest::qWait(50);
        click(found, button);
    }
    // Waits until the stack is at the depth and no transition runs.
    void settle(int depth) {
        // Depth counts the home as 1, so a page opened from it is at 2. The depth alone is not
        // enough, because during a transition two pages are on screen and a click may hit the
        // wrong one.
        QQuickItem* stack = item(u"navigator"_s);
        ASSERT_TRUE(waitUntil([&] {
            return Navigator::instance().depth() == depth && !stack->property("busy").toBool();
        })) << "depth "
            << depth;
        QTest::qWait(100);
    }

    // ASSERT macros return without a value, which a function that returns a pointer does not
    // allow, so each step sits in a small lambda of its own. A failed step is recorded and the run
    // goes on to the end, where the caller checks the pointer for null.
    FolderScreenState* openFolder(const QString& name) {
        [&] { ASSERT_NO_FATAL_FAILURE(openTab(u"Folders"_s, 1)); }();
        [&] { ASSERT_NO_FATAL_FAILURE(clickWhenShown(u"folderRow:"_s + name)); }();
        [&] { ASSERT_NO_FATAL_FAILURE(settle(2)); }();
        FolderScreenState* folder = pageState<FolderScreenState>();
        if (folder) {
            // Callers compare the video list straight away, so the folder's first load has to be
            // over by then.
            EXPECT_TRUE(waitUntil([&] { return !folder->loading(); }, 10s));
        }
        return folder;
    }

    // Drags with the left button from one scene point to another in small steps.
    void drag(QPointF from, QPointF to, int steps = 12) {
        // Views take a press as a drag only after the pointer has moved some distance, so a single
        // jump would not do. With 12 steps the first move covers a twelfth of the way and the last
        // ends exactly on the target.
        QTest::mousePress(view_.get(), Qt::LeftButton, {}, from.toPoint());
        for (int i = 1; i <= steps; ++i) {
            const QPointF at = from + (to - from) * (double(i) / steps);
            QTest::mouseMove(view_.get(), at.toPoint(), 16);
        }
        // Lets the last move be handled before the button goes up, so the drop happens where the
        // pointer is.
        QTest::qWait(50);
        QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, to.toPoint());
        QTest::qWait(100);
    }
    // Escape as the user presses it, with the window active (without a window manager, xvfb
    // leaves no window active once a popup has closed).
    void escape() {
        // A closing menu takes Escape itself until its exit transition has ended.
        ASSERT_TRUE(waitUntil([&] {
            // Tooltips are passed over, since they may stay visible and do not take the key. The
            // types are matched by name, which needs no private Qt headers.
            for (QObject* popup : view_->findChildren<QObject*>()) {
                if (popup->inherits("QQuickPopup") && !popup->inherits("QQuickToolTip") &&
                    popup->property("visible").toBool()) {
                    return false;
                }
            }
            return true;
        }));
        // A key goes to the active window, so activation is asked for and waited for first.
        view_->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));
        QTest::keyClick(view_.get(), Qt::Key_Escape);
    }
    // In scene coordinates, the ones drag() takes.
    QPointF centre(QQuickItem* target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }

    // Does nothing unless the variable names a folder, so ordinary runs neither wait nor write.
    // The pause lets transitions and thumbnails finish before the window is grabbed.
    void snap(const QString& name) {
        const QByteArray folder = qgetenv("VEXALUNE_SCREENSHOTS");
        if (folder.isEmpty()) {
            return;
        }
        QTest::qWait(400);
        view_->grabWindow().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + u".png"_s));
    }

    static QStringList idsOf(const QList<MediaAssetPtr>& videos) {
        QStringList ids;
        for (const MediaAssetPtr& video : videos) {
            ids << video->id;
        }
        return ids;
    }

    // Milliseconds that stand still until a test adds to them, so a scan stays fresh however slow
    // the run is.
    qint64 clockMs_ = 1'000'000;
};

// ---- folder ----

TEST_F(LibraryScreens, AVideoDeletedOnTheFolderPageIsGoneAndACopiedFileShowsOnPull) {
    ASSERT_NO_FATAL_FAILURE(show());
    FolderScreenState* folder = openFolder(u"Alpha"_s);
    ASSERT_TRUE(folder);
    // Alpha holds the first two videos. The third lies in another folder and turns up only on the
    // home.
    EXPECT_EQ(idsOf(folder->videosModel()->videos()), (QStringList{a_, b_}));
    snap(u"folder"_s);

    // A right click does what a long press does on a phone: it starts the selection with this
    // tile.
    ASSERT_NO_FATAL_FAILURE(clickTile(u"a_clip.mp4"_s, Qt::RightButton));
    ASSERT_TRUE(waitUntil([&] { return folder->selecting(); }));
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"selectionControl:Delete"_s));
    // The count in the question is checked before anything is confirmed, as it tells which videos
    // will go.
    ASSERT_TRUE(waitUntil([&] { return shows(u"Move 1 video to the Trash?"_s); }));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(u"dialogAction1"_s));
    ASSERT_TRUE(waitUntil(
        [&] { return !folder->selecting() && folder->videosModel()->count() == 1; }, 10s));
    EXPECT_EQ(idsOf(folder->videosModel()->videos()), QStringList{b_});
    EXPECT_FALSE(QFile::exists(a_));
    // A reload that was already on its way could bring the deleted tile back a moment later, so
    // the list is checked a second time after a pause.
    QTest::qWait(300);
    EXPECT_EQ(idsOf(folder->videosModel()->videos()), QStringList{b_}) << "it does not come back";

    const QString fresh = place(originals_->third, u"Videos/Alpha/d_clip.mp4"_s, 1750000000);
    // Ten seconds pass the five for which a scan is reused. Without this the pull would get the
    // old scan, which does not know the new file.
    clockMs_ += 10'000;
    QQuickItem* grid = onPage(u"folderGrid"_s);
    ASSERT_TRUE(grid);
    // Starts 40 pixels below the top edge of the grid and goes down 260, with the grid at its top,
    // which is what makes the drag a pull to refresh.
    const QPointF top = grid->mapToScene(QPointF(grid->width() / 2, 40));
    drag(top, top + QPointF(0, 260));
    ASSERT_TRUE(waitUntil([&] { return folder->videosModel()->count() == 2; }, 10s));
    EXPECT_EQ(idsOf(folder->videosModel()->videos()), (QStringList{fresh, b_}));

    ASSERT_NO_FATAL_FAILURE(escape());
    ASSERT_NO_FATAL_FAILURE(settle(1));
    // The home was not refreshed by hand. It has to follow both changes made on the folder page:
    // the deleted video is gone and the copied one is there, three in all.
    ASSERT_TRUE(waitUntil([&] { return home_->videoCount() == 3; }, 10s));
    EXPECT_EQ(idsOf(home_->videosModel()->videos()), (QStringList{fresh, b_, c_}));
    EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString();
}

TEST_F(LibraryScreens, SelectAllUnderASearchTakesTheMatchesAndEscapeUnwindsInOrder) {
    ASSERT_NO_FATAL_FAILURE(show());
    FolderScreenState* folder = openFolder(u"Alpha"_s);
    ASSERT_TRUE(folder);
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"searchButton"_s));
    ASSERT_TRUE(waitUntil([&] { return folder->searching(); }));
    // The search also looks at the ending of the name: "mkv" lets b_clip.mkv through and not
    // a_clip.mp4.
    type(u"mkv"_s);
    ASSERT_TRUE(waitUntil([&] { return folder->videosModel()->count() == 1; }));
    ASSERT_NO_FATAL_FAILURE(clickTile(u"b_clip.mkv"_s, Qt::RightButton));
    ASSERT_TRUE(waitUntil([&] { return folder->selecting(); }));
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"selectionControl:More"_s));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(u"Select all"_s));
    // The menu must be gone before the test goes on, because an open one would take the Escape
    // meant for the page.
    ASSERT_TRUE(waitUntil([&] { return !control("QQuickMenuItem", u"Select all"_s); }));
    EXPECT_EQ(folder->selectedIds(), QStringList{b_}) << "only what the search lets through";
    // Three presses undo three things in turn: the selection, then the search, and last the page
    // itself. The depth stays at 2 until the third.
    ASSERT_NO_FATAL_FAILURE(escape());
    ASSERT_TRUE(waitUntil([&] { return !folder->selecting(); }));
    EXPECT_TRUE(folder->searching());
    ASSERT_NO_FATAL_FAILURE(escape());
    ASSERT_TRUE(waitUntil([&] { return !folder->searching(); }));
    EXPECT_EQ(folder->videosModel()->count(), 2);
    EXPECT_EQ(Navigator::instance().depth(), 2);
    ASSERT_NO_FATAL_FAILURE(escape());
    ASSERT_NO_FATAL_FAILURE(settle(1));
}

TEST_F(LibraryScreens, ASortAndAListModeChosenOnTheFolderPageAreTheHomesToo) {
    ASSERT_NO_FATAL_FAILURE(show());
    // The starting order and mode are pinned down first, so the later checks prove a change and
    // not a state that was there all along.
    ASSERT_EQ(idsOf(home_->videosModel()->videos()), (QStringList{a_, b_, c_}));
    ASSERT_FALSE(home_->listMode());
    FolderScreenState* folder = openFolder(u"Alpha"_s);
    ASSERT_TRUE(folder);
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"viewMenuButton"_s));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(u"Sort"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"pick:Name (Z–A)"_s) != nullptr; }));
    // The entry exists as soon as the dialog is built, but the dialog is still opening then. The
    // pause keeps the click from landing on an item in motion.
    QTest::qWait(300);
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(u"pick:Name (Z–A)"_s));
    ASSERT_TRUE(waitUntil([&] { return folder->sortOrder() == LibrarySortOrder::nameZA; }));
    EXPECT_EQ(idsOf(folder->videosModel()->videos()), (QStringList{b_, a_}));
    // The dialog must have closed before the next click, or it could cover the button behind it.
    ASSERT_TRUE(waitUntil([&] { return !item(u"pick:Name (Z–A)"_s); }));

    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"viewMenuButton"_s));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(u"Show as list"_s));
    ASSERT_TRUE(waitUntil([&] { return folder->listMode(); }));

    ASSERT_NO_FATAL_FAILURE(escape());
    ASSERT_NO_FATAL_FAILURE(settle(1));
    // Nothing is set on the home itself. Coming back, it must take up the order from the folder
    // page, so its three videos run from c to a.
    ASSERT_TRUE(waitUntil([&] { return home_->sortOrder() == LibrarySortOrder::nameZA; }, 10s));
    EXPECT_EQ(idsOf(home_->videosModel()->videos()), (QStringList{c_, b_, a_}));
    ASSERT_TRUE(waitUntil([&] { return home_->listMode(); })) << "the home reads it again";
}

TEST_F(LibraryScreens, DetailsShowsTheVideosRows) {
    ASSERT_NO_FATAL_FAILURE(show());
    FolderScreenState* folder = openFolder(u"Alpha"_s);
    ASSERT_TRUE(folder);
    ASSERT_NO_FATAL_FAILURE(clickTile(u"b_clip.mkv"_s, Qt::RightButton));
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"selectionControl:More"_s));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(u"Details"_s));
    QQuickItem* name = nullptr;
    // Keeps the item it finds, so the checks below read the very one that was waited for.
    ASSERT_TRUE(waitUntil([&] { return (name = item(u"detail:Name"_s)) != nullptr; }));
    EXPECT_EQ(name->property("text").toString(), u"b_clip.mkv"_s);
    // The shown path goes through PathText::plain() before it is compared with the one on disk.
    // The row names the folder and not the file.
    EXPECT_EQ(PathText::plain(item(u"detail:Location"_s)->property("text").toString()),
              at(u"Videos/Alpha"_s));
    EXPECT_EQ(item(u"detail:Resolution"_s)->property("text").toString(), u"48 × 28"_s);
    EXPECT_EQ(item(u"detail:Duration"_s)->property("text").toString(), u"00:03"_s);
    // Only its presence is checked, as the size depends on how the test clip was encoded.
    EXPECT_TRUE(item(u"detail:Size"_s));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(u"dialogAction0"_s)); // OK
    ASSERT_TRUE(waitUntil([&] { return !item(u"detail:Name"_s); }));
}

// ---- playlist ----

TEST_F(LibraryScreens, APlaylistShowsItsLibraryVideosAndDragsStoreTheNewOrder) {
    // An id with no video in the library, stored between the two real ones. The page must hide it
    // and the store must keep it through every edit below.
    const QString missing = at(u"Videos/gone.mp4"_s);
    const QString id = runTask(PlaylistStore::videos().create(u"Trips"_s)).id;
    runTask(PlaylistStore::videos().setOrder(id, {a_, missing, b_}));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NO_FATAL_FAILURE(openTab(u"Playlists"_s, 2));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(u"playlistRow:Trips"_s));
    ASSERT_NO_FATAL_FAILURE(settle(2));
    PlaylistScreenState* playlist = pageState<PlaylistScreenState>();
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(waitUntil([&] { return !playlist->loading(); }));
    EXPECT_EQ(idsOf(playlist->videos()->videos()), (QStringList{a_, b_}));
    snap(u"playlist"_s);
    const auto stored = [&] { return PlaylistStore::videos().byId(id)->items; };
    // The handle is looked up for each drag, because rows change places and a view may build them
    // anew.
    const auto handleOf = [&](const QString& title) {
        return testing_support::findItem(onPage(u"playlistEntry:"_s + title), u"dragHandle"_s);
    };

    // B above A.
    QQuickItem* rowA = onPage(u"playlistEntry:a_clip.mp4"_s);
    // Both items are checked here, since the drag reads their geometry without looking for null.
    ASSERT_TRUE(rowA && handleOf(u"b_clip.mkv"_s));
    // The drop point decides the side: a quarter of the way down row A is its upper half, so B
    // goes above it. The missing id, stored between the two before, now stands behind the shown
    // ones.
    drag(centre(handleOf(u"b_clip.mkv"_s)),
         rowA->mapToScene(QPointF(rowA->width() - 40, rowA->height() * 0.25)));
    ASSERT_TRUE(waitUntil([&] {
        return stored() == QStringList({b_, a_, missing});
    })) << stored().join(u',').toStdString();
    EXPECT_EQ(idsOf(playlist->videos()->videos()), (QStringList{b_, a_}));

    // B down below A again: it lands where it was dropped.
    QQuickItem* rowBelow = onPage(u"playlistEntry:a_clip.mp4"_s);
    // Three quarters down is the lower half, so B lands below A. Row A was looked up again after
    // the first move, as it is now in another place.
    drag(centre(handleOf(u"b_clip.mkv"_s)),
         rowBelow->mapToScene(QPointF(rowBelow->width() - 40, rowBelow->height() * 0.75)));
    ASSERT_TRUE(waitUntil([&] {
        return stored() == QStringList({a_, b_, missing});
    })) << stored().join(u',').toStdString();
    EXPECT_EQ(idsOf(playlist->videos()->videos()), (QStringList{a_, b_}));

    // Removing both leaves the empty text, the buttons off and the missing id stored.
    for (const QString& title : {u"a_clip.mp4"_s, u"b_clip.mkv"_s}) {
        // Each pass waits for the row of its title, since the removal before it may still be
        // changing the list.
        QQuickItem* row = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (row = onPage(u"playlistEntry:"_s + title)); }));
        ASSERT_NO_FATAL_FAILURE(click(testing_support::findItem(row, u"removeFromPlaylist"_s)));
        QTest::qWait(100);
    }
    // Removing works on the stored list and not just on what is shown, so the hidden id is the one
    // thing left.
    ASSERT_TRUE(waitUntil([&] { return stored() == QStringList{missing}; }));
    ASSERT_TRUE(waitUntil([&] {
        return shows(u"No videos yet — long-press a video to select it, then add it here"_s);
    }));
    // The playlist still has one stored id, yet there is nothing to play, so the buttons go by the
    // shown videos.
    EXPECT_FALSE(onPage(u"playAllButton"_s)->isEnabled());
    EXPECT_FALSE(onPage(u"shuffleButton"_s)->isEnabled());
    EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString();
}

TEST_F(LibraryScreens, APlaylistDeletedElsewhereClosesItsPage) {
    ASSERT_NO_FATAL_FAILURE(show());
    const QString id = runTask(PlaylistStore::videos().create(u"Gone"_s)).id;
    // Removed before the page opens, so its very first load finds nothing under the id.
    runTask(PlaylistStore::videos().remove(id));
    // Detached and not run to its end, so the test can watch the page arrive at depth 2 and then
    // close by itself.
    async::detach(AppLibraryEnvironment::shared()->openPlaylist(id, u"Gone"_s, {}));
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 2; }));
    ASSERT_NO_FATAL_FAILURE(settle(1));
}

// ---- recent ----

TEST_F(LibraryScreens, ARecentVideoThatIsGoneSaysSoAndClearAllKeepsTheHiddenOnes) {
    const QString gone = at(u"Videos/Alpha/gone.mp4"_s);
    // Four openings are recorded: one in the folder that gets hidden, one of a file that never
    // existed and two of real files.
    runTask(RecentStore::recordOpened(c_, u"c_clip.mp4"_s));
    runTask(RecentStore::recordOpened(gone, u"gone.mp4"_s));
    runTask(RecentStore::recordOpened(b_, u"b_clip.mkv"_s));
    runTask(RecentStore::recordOpened(a_, u"a_clip.mp4"_s));
    // Stopped at 1000 of 2000, so this entry has a progress of one half to show.
    runTask(RecentStore::updateProgress(a_, 1000, 2000));
    runTask(HiddenFoldersStore::setPin(u"2468"_s));
    // Hides the folder of the third video, which takes its entry off the page but not out of the
    // store.
    runTask(HiddenFoldersStore::setHidden(at(u"Videos/Beta"_s), true));
    ASSERT_NO_FATAL_FAILURE(show(std::make_shared<SystemShellServices>(), 2));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(u"recentButton"_s));
    ASSERT_NO_FATAL_FAILURE(settle(2));
    RecentScreenState* recent = pageState<RecentScreenState>();
    ASSERT_TRUE(recent);
    // Four recorded less the hidden one.
    ASSERT_TRUE(waitUntil([&] { return recent->entries().size() == 3; }));
    EXPECT_TRUE(shows(u"a_clip.mp4"_s));
    EXPECT_TRUE(shows(u"Just now"_s));
    EXPECT_FALSE(shows(u"c_clip.mp4"_s)) << "its folder is hidden";
    snap(u"recent"_s);

    // Clicking a video that cannot be found tells the user so and takes the entry off the list,
    // from three down to two.
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"recentRow:gone.mp4"_s));
    ASSERT_TRUE(
        waitUntil([&] { return shows(u"Video no longer found (it may have been deleted)"_s); }));
    ASSERT_TRUE(waitUntil([&] { return recent->entries().size() == 2; }));
    EXPECT_FALSE(onPage(u"recentRow:gone.mp4"_s));

    // A file deleted outside the program while the library still lists it is gone as well.
    ASSERT_TRUE(QFile::remove(b_));
    // The library still lists this file, so its list alone is not enough to go by: the disk has to
    // be asked at the click. The depth afterwards shows that the page was not left for the player.
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"recentRow:b_clip.mkv"_s));
    ASSERT_TRUE(waitUntil([&] { return recent->entries().size() == 1; }));
    EXPECT_EQ(Navigator::instance().depth(), 2) << "no player was opened";

    // The button clears what the page shows. The hidden entry must survive in the store, as the
    // user was not shown it here.
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"clearAllButton"_s));
    ASSERT_TRUE(waitUntil([&] {
        return shows(
            u"Every video is taken off this list, and where you stopped in each is forgotten."_s);
    }));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(u"dialogAction1"_s));
    ASSERT_TRUE(waitUntil([&] { return shows(u"No videos opened yet"_s); }));
    // With no entries shown the button goes away, even though the store still holds one.
    EXPECT_FALSE(onPage(u"clearAllButton"_s)->isVisible());
    ASSERT_EQ(RecentStore::all().size(), 1);
    EXPECT_EQ(RecentStore::all().front().assetId, c_);
}

// ---- desktop folders ----

TEST_F(LibraryScreens, FoldersOnThisPcAddsAndRemovesFoldersFromTheSettings) {
    auto pickers = std::make_shared<testing_support::FakePickers>();
    // Put in place before the page is opened, and taken away again in TearDown, so no real dialog
    // comes up.
    DesktopMedia::setPickersForTesting(pickers);
    ASSERT_NO_FATAL_FAILURE(show());
    async::detach(AppLibraryEnvironment::shared()->openSettings());
    ASSERT_NO_FATAL_FAILURE(settle(2));
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"foldersOnThisPc"_s));
    // The settings page is at depth 2 and the folders page opens on top of it.
    ASSERT_NO_FATAL_FAILURE(settle(3));
    DesktopFoldersScreenState* folders = pageState<DesktopFoldersScreenState>();
    ASSERT_TRUE(folders);
    ASSERT_TRUE(waitUntil([&] { return !folders->loading(); }));
    const QString videos = at(u"Videos"_s);
    const QString added = at(u"Elsewhere"_s);
    EXPECT_TRUE(shows(u"No folders yet"_s)) << "the music list is empty";

    // Queued before the click, since the click asks for the answer.
    pickers->queue(testing_support::FakePickers::chosen(added));
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"addVideoFolder"_s));
    ASSERT_TRUE(waitUntil([&] { return onPage(u"videoFolder:"_s + added) != nullptr; }));
    // The first edit stores the folder that was already in use along with the added one.
    EXPECT_EQ(prefs_->getStringList(DesktopMediaKeys::kVideoFolders), (QStringList{videos, added}));
    snap(u"desktop-folders"_s);

    // The same folder again with a slash at the end, which must count as a duplicate.
    pickers->queue(testing_support::FakePickers::chosen(videos + u"/"_s));
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"addVideoFolder"_s));
    // A duplicate changes nothing that could be waited for, so the second call of the picker
    // serves as the sign that the click was handled. The pause then gives a wrong second row time
    // to appear.
    ASSERT_TRUE(waitUntil([&] { return pickers->calls().size() == 2; }));
    QTest::qWait(100);
    EXPECT_EQ(folders->videoFolders(), (QStringList{videos, added}));

    QQuickItem* row = onPage(u"videoFolder:"_s + videos);
    ASSERT_TRUE(row);
    // The button is searched for inside the row, because every folder row has one by this name.
    ASSERT_NO_FATAL_FAILURE(click(testing_support::findItem(row, u"removeFolder"_s)));
    ASSERT_TRUE(waitUntil([&] {
        return prefs_->getStringList(DesktopMediaKeys::kVideoFolders) == QStringList{added};
    }));
    EXPECT_FALSE(onPage(u"videoFolder:"_s + videos));
}

// ---- trash (phone road) ----

TEST_F(LibraryScreens, DeleteForeverOfTheWholeBinAsksOnceCountingThemAll) {
    namespace pc = phone_channels;
    QList<engine::EncodableValue> deleteCalls;
    bool emptied = false;
    // Answers the files channel from the host's end of the pair, in place of the phone. The
    // handler refers to the local variables above and must be taken off before they go.
    engine::MethodChannel(pair_->host(), pc::files)
        .setMethodCallHandler([&](engine::MethodCall call, engine::MethodResult result) {
            if (call.method == pc::trashedVideosMethod) {
                engine::EncodableList entries;
                // Once the delete call has come in, the list is answered empty, so the page can
                // show the empty text only by reading it again.
                if (!emptied) {
                    // The expiry is counted from the time of the call. 36 hours leave 12 to spare
                    // above one whole day, so a slow run does not change the text.
                    for (const char* name : {"one.mp4", "two.mp4", "three.mp4"}) {
                        entries.push_back(engine::EncodableMap{
                            {u"id"_s, QString::fromUtf8(name)},
                            {u"name"_s, QString::fromUtf8(name)},
                            {u"size"_s, 2048},
                            {u"expires"_s, QDateTime::currentSecsSinceEpoch() + 36 * 3600}});
                    }
                }
                result.success(entries);
            } else if (call.method == pc::deleteForeverMethod) {
                deleteCalls.append(call.arguments);
                emptied = true;
                result.success(engine::EncodableList{});
            } else {
                // Any other call is answered as not implemented, so its caller is not left waiting
                // for a reply.
                result.notImplemented();
            }
        });
    ASSERT_NO_FATAL_FAILURE(show());
    // The coroutine lambda captures nothing, and it must not: the lambda object is gone after this
    // statement while the push may still be running.
    async::detach(
        []() -> QCoro::Task<void> { co_await Navigator::instance().push(u"TrashScreen"_s); }());
    ASSERT_NO_FATAL_FAILURE(settle(2));
    TrashScreenState* trash = pageState<TrashScreenState>();
    ASSERT_TRUE(trash);
    ASSERT_TRUE(waitUntil([&] { return trash->videos().size() == 3; }));
    EXPECT_TRUE(shows(u"2.0 KB • Deleted for good in 1 days"_s));

    // Nothing is selected, so the entry stands for the whole bin and the question has to count all
    // three videos.
    ASSERT_NO_FATAL_FAILURE(clickOnPage(u"trashMore"_s));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(u"Delete forever"_s));
    ASSERT_TRUE(
        waitUntil([&] { return shows(u"Permanently delete 3 videos? This can't be undone."_s); }));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(u"dialogAction1"_s));
    ASSERT_TRUE(waitUntil([&] { return shows(u"The recycle bin is empty"_s); }));
    // One call carrying all the ids, not one call per video, so a phone that confirms each call
    // would ask once.
    ASSERT_EQ(deleteCalls.size(), 1);
    const engine::EncodableMap& arguments = *deleteCalls.front().asMap();
    EXPECT_EQ(*arguments.find(pc::idsKey), engine::EncodableValue(engine::EncodableList{
                                               u"one.mp4"_s, u"two.mp4"_s, u"three.mp4"_s}));
    EXPECT_FALSE(onPage(u"trashMore"_s)->isVisible());
    // Takes the handler off while the locals it refers to still exist, so a late call cannot reach
    // them.
    engine::MethodChannel(pair_->host(), pc::files).setMethodCallHandler({});
}

} // namespace
