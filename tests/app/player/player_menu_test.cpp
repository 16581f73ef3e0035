// The player menu and its sheets on the fake player: the rows per item kind and queue size,
// the rows acting in place (aspect, repeat, volume boost, shuffle, background play), the rows
// leading elsewhere once the menu has closed, opening elsewhere, the sleep timer on the fake
// clock with its labels, the queue sheet's rows, the bookmarks sheet over the real store, the
// picture and sync values, and the video box of each aspect mode.

#include "tests/app/player/player_screen_fixture.h"

#include "app/library/stores/video_memory_store.h"
#include "app/player/bookmarks_sheet.h"
#include "app/player/player_menu.h"
#include "app/player/player_prefs.h"
#include "app/player/player_sheets.h"
#include "app/player/video_layout.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace player_test {
namespace {

using Row = PlayerMenu::Row;
using testing_support::runTask;

// ---- which rows show ----

struct RowsCase {
    const char* name;
    // Plain values rather than a screen, so that each combination can be tried directly. Facts a
    // case does not name keep their defaults.
    PlayerMenu::Facts facts;
    QList<Row> rows;
};

class MenuRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(MenuRows, FollowTheItemKindQueueAndTracks) {
    // Comparing the lists checks the order of the rows as well as their presence.
    EXPECT_EQ(PlayerMenu::rowsFor(GetParam().facts), GetParam().rows);
}

// The five rows each case begins with, whatever its kind or queue; the cases add only what follows
// them.
const QList<Row> kTop{Row::AspectRatio, Row::Repeat, Row::SleepTimer, Row::VolumeBoost,
                      Row::Equalizer};

// A queue of 2 brings Shuffle and Queue, and a choice of audio brings the AudioTrack row. The song
// loses the rows about the picture, subtitles and background play. The picture-in-picture case is
// a song too, so that row depends on support and not on there being a picture.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MenuRows,
    ::testing::Values(
        RowsCase{"ALibraryVideoAloneHasNoQueueRows",
                 {.audio = false, .libraryVideo = true, .queueLength = 1},
                 kTop + QList<Row>{Row::Background, Row::PictureAndSync, Row::Bookmarks,
                                   Row::FindSubtitles, Row::ChooseSubtitle, Row::Screenshot,
                                   Row::SaveClip, Row::Cast, Row::OpenWith}},
        RowsCase{"TwoItemsShowShuffleAndQueue",
                 {.audio = false, .libraryVideo = true, .queueLength = 2, .hasAudioChoice = true},
                 kTop + QList<Row>{Row::Shuffle, Row::Queue, Row::AudioTrack, Row::Background,
                                   Row::PictureAndSync, Row::Bookmarks, Row::FindSubtitles,
                                   Row::ChooseSubtitle, Row::Screenshot, Row::SaveClip, Row::Cast,
                                   Row::OpenWith}},
        RowsCase{"AStreamHasNoBookmarksNorClip",
                 {.audio = false, .libraryVideo = false, .queueLength = 1},
                 kTop + QList<Row>{Row::Background, Row::PictureAndSync, Row::FindSubtitles,
                                   Row::ChooseSubtitle, Row::Screenshot, Row::Cast, Row::OpenWith}},
        RowsCase{
            "ASongShowsOnlyWhatSoundNeeds",
            {.audio = true, .libraryVideo = false, .queueLength = 3, .hasAudioChoice = true},
            kTop + QList<Row>{Row::Shuffle, Row::Queue, Row::AudioTrack, Row::Cast, Row::OpenWith}},
        RowsCase{"PictureInPictureOnlyWhereSupported",
                 {.audio = true, .libraryVideo = false, .queueLength = 1, .pipSupported = true},
                 kTop + QList<Row>{Row::PictureInPicture, Row::Cast, Row::OpenWith}}),
    testing_support::CaseName());

class PlayerMenuTest : public PlayerScreenTest {
protected:
    // The menu takes the player's volume when it is made, so a test that wants another volume must
    // set it first. This menu belongs to the test and is not the one openMenu() shows.
    std::unique_ptr<PlayerMenu> menu() {
        return std::make_unique<PlayerMenu>(*screen, fake->state().volume);
    }
};

TEST_F(PlayerMenuTest, TheScreenGivesTheFactsOfItsItem) {
    open({video(QStringLiteral("/videos/a.mp4")), stream(QStringLiteral("https://x.test/s"))});
    auto m = menu();
    EXPECT_TRUE(m->rows().contains(Row::Bookmarks));
    EXPECT_TRUE(m->rows().contains(Row::Queue));
    EXPECT_EQ(m->queueLabel(), QStringLiteral("1 / 2"));
    // The menu made for the first item is kept on purpose: its rows and labels must follow the
    // screen to the stream, which has neither bookmarks nor clips.
    screen->playNext();
    settle();
    EXPECT_FALSE(m->rows().contains(Row::Bookmarks));
    EXPECT_FALSE(m->rows().contains(Row::SaveClip));
    EXPECT_EQ(m->queueLabel(), QStringLiteral("2 / 2"));
    EXPECT_FALSE(m->rows().contains(Row::PictureInPicture)) << "never on the desktop";
}

// ---- rows acting in place ----

TEST_F(PlayerMenuTest, FiveAspectStepsComeBackAndEachIsStoredAtOnce) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    auto m = menu();
    // The start is "Fit", so the first step already gives "Fill (crop)" and the fifth is back
    // where it began.
    const QStringList expected{QStringLiteral("Fill (crop)"), QStringLiteral("Stretch"),
                               QStringLiteral("16:9"), QStringLiteral("4:3"),
                               QStringLiteral("Fit")};
    for (int i = 0; i < 5; ++i) {
        m->cycleAspect();
        settle();
        EXPECT_EQ(m->aspectLabel(), expected.at(i));
        // Stored: a fresh read of the settings finds the step.
        PlayerPrefs::reset();
        // The reset has dropped the values in memory, so what is found now can only come from the
        // store.
        runTask(PlayerPrefs::load());
        // The stored value is the mode's index: 1, 2, 3, 4 and then 0 again.
        EXPECT_EQ(PlayerPrefs::aspect, (i + 1) % 5) << "step " << i;
    }
}

TEST_F(PlayerMenuTest, RepeatCyclesAndOnlyThisOneLoopsThePlayer) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    auto m = menu();
    const QStringList labels{QStringLiteral("This one"), QStringLiteral("Whole list"),
                             QStringLiteral("Off")};
    // Only "This one" is handed to the player. With "Whole list" the file must not loop, or it
    // would never end and the next item would never get its turn.
    const QList<LoopMode> loops{LoopMode::File, LoopMode::None, LoopMode::None};
    const QList<PlayRepeat> stored{PlayRepeat::one, PlayRepeat::all, PlayRepeat::off};
    EXPECT_EQ(m->repeatLabel(), QStringLiteral("Off"));
    // Label, player and setting are compared after each step, so that none of the three can fall
    // behind the others.
    for (int i = 0; i < 3; ++i) {
        m->cycleRepeat();
        settle();
        EXPECT_EQ(m->repeatLabel(), labels.at(i));
        EXPECT_EQ(fake->state().loop, loops.at(i));
        EXPECT_EQ(PlayerPrefs::repeat, stored.at(i));
    }
}

TEST_F(PlayerMenuTest, TheVolumeBoostStartsAtOneHundredBelowItAndSetsThePlayer) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    // Set before the menu is made, because the slider takes its start from the volume at that
    // moment: 0 is below 100 and so shows as 100.
    runTask(fake->setVolume(0));
    auto m = menu();
    EXPECT_DOUBLE_EQ(m->volume(), 100);
    EXPECT_EQ(m->volumeTitle(), QStringLiteral("Volume boost  100%"));
    EXPECT_DOUBLE_EQ(fake->state().volume, 0) << "nothing changes until the slider moves";
    m->setVolume(150);
    settle();
    EXPECT_DOUBLE_EQ(fake->state().volume, 150);
    EXPECT_EQ(m->volumeTitle(), QStringLiteral("Volume boost  150%"));
    closeScreen();
    // The boost belongs to the visit: closing puts 100 back, neither the 150 nor the 0 from
    // before.
    EXPECT_DOUBLE_EQ(fake->state().volume, 100) << "leaving the player sets it back";
}

TEST_F(PlayerMenuTest, ShuffleAndBackgroundPlayChangeInPlace) {
    open({video(QStringLiteral("/videos/a.mp4")), video(QStringLiteral("/videos/b.mp4")),
          video(QStringLiteral("/videos/c.mp4"))});
    auto m = menu();
    QSignalSpy refreshed(m.get(), &PlayerMenu::changed);
    m->setShuffled(true);
    EXPECT_TRUE(m->shuffled());
    m->setShuffled(false);
    EXPECT_FALSE(m->shuffled());
    // At least two and not exactly two, since a change may be announced more than once.
    EXPECT_GE(refreshed.count(), 2);
    m->setBackground(true);
    settle();
    EXPECT_TRUE(PlayerPrefs::bgAudio);
    PlayerPrefs::reset();
    // Reads the setting back from the store after the reset, so the flag left in memory cannot
    // pass the test.
    runTask(PlayerPrefs::load());
    EXPECT_TRUE(PlayerPrefs::bgAudio) << "stored";
}

// ---- the menu's sheet and the rows that lead elsewhere ----

TEST_F(PlayerMenuTest, TheMenuOpensAtItsHeightInThePlayersColour) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    screen->openMenu();
    settle();
    ASSERT_EQ(sheetsShown, QStringList{QStringLiteral("PlayerMenuSheet.qml")});
    const GlassSheetOptions& options = sheetOptions.first();
    // The value is read as ARGB: an opaque dark grey.
    EXPECT_EQ(options.backgroundColor, QColor::fromRgba(0xFF1C1C1E));
    EXPECT_EQ(options.maxHeightFraction, 0.85);
    // The sheet gets the menu object itself as a property; a null pointer would fail here.
    EXPECT_TRUE(sheetProperties.first().value(QStringLiteral("menu")).value<PlayerMenu*>());
}

TEST_F(PlayerMenuTest, TheQueueRowOpensTheQueueSheetAndItsChoiceJumps) {
    // The lengths are chosen for the time column: zero shows nothing and 65s shows 01:05.
    open({video(QStringLiteral("/videos/a.mp4")), video(QStringLiteral("/videos/b.mp4"), 0s),
          video(QStringLiteral("/videos/c.mp4"), 65s)});
    // Makes the second item the current one, so that the row without a number is not simply the
    // first.
    screen->jumpTo(1);
    settle();
    // The answers are used up in the order the sheets open: the menu answers with its Queue row,
    // then the queue sheet with 2, an index from zero and so the third item.
    sheetAnswers = {static_cast<int>(Row::Queue), 2};
    screen->openMenu();
    settle();
    ASSERT_EQ(sheetsShown, (QStringList{QStringLiteral("PlayerMenuSheet.qml"),
                                        QStringLiteral("QueueSheet.qml")}));
    EXPECT_EQ(sheetOptions.at(1).maxHeightFraction, 0.7);
    const QVariantList rows = sheetProperties.at(1).value(QStringLiteral("rows")).toList();
    ASSERT_EQ(rows.size(), 3);
    QStringList markers;
    QStringList times;
    for (const QVariant& row : rows) {
        markers.append(row.toMap().value(QStringLiteral("marker")).toString());
        times.append(row.toMap().value(QStringLiteral("time")).toString());
    }
    // The numbers count from one, and the current item has an empty marker in place of its number.
    EXPECT_EQ(markers, (QStringList{QStringLiteral("1"), QString(), QStringLiteral("3")}));
    EXPECT_TRUE(rows.at(1).toMap().value(QStringLiteral("current")).toBool());
    EXPECT_EQ(times.at(1), QString()) << "no time for a zero duration";
    EXPECT_EQ(times.at(2), QStringLiteral("01:05"));
    EXPECT_EQ(screen->currentIndex(), 2);
}

TEST_F(PlayerMenuTest, RowsForOtherFeaturesRunOnlyAfterTheMenuClosed) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    QSignalSpy audioSheet(screen->controls(), &PlayerControlsState::audioTrackSheetRequested);
    // Only the menu gets an answer. The audio track sheet it leads to finds none left and counts
    // as dismissed.
    sheetAnswers = {static_cast<int>(Row::AudioTrack)};
    screen->openMenu();
    settle();
    EXPECT_EQ(audioSheet.count(), 1);
    sheetAnswers = {static_cast<int>(Row::PictureAndSync)};
    screen->openMenu();
    settle();
    EXPECT_EQ(sheetsShown.last(), QStringLiteral("PictureSheet.qml"));
    // Dismissed: nothing happens.
    screen->openMenu();
    // No answer was set for this last opening, so the menu closes without a choice and no further
    // sheet may appear in the list below.
    settle();
    EXPECT_EQ(
        sheetsShown,
        (QStringList{QStringLiteral("PlayerMenuSheet.qml"), QStringLiteral("AudioTrackSheet.qml"),
                     QStringLiteral("PlayerMenuSheet.qml"), QStringLiteral("PictureSheet.qml"),
                     QStringLiteral("PlayerMenuSheet.qml")}));
}

TEST_F(PlayerMenuTest, OpeningElsewherePausesAndSaysWhenItFailed) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    QSignalSpy messages(screen.get(), &PlayerScreenState::messageRequested);
    // Makes the fake opening fail, which should bring the message.
    openExternallyAnswer = false;
    // Goes straight to the row's action without showing the menu first.
    runTask(screen->sheets()->act(Row::OpenWith));
    // The pause does not wait for the opening to succeed, and a failure does not start playback
    // again.
    EXPECT_FALSE(fake->state().playing);
    ASSERT_EQ(openedExternally.size(), 1);
    EXPECT_TRUE(openedExternally.first().asset());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.first().first().toString(), QStringLiteral("Couldn't open the video"));
    openExternallyAnswer = true;
    runTask(screen->sheets()->act(Row::OpenWith));
    // Still the one message from before: success adds none.
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(PlayerMenuTest, TheKeysAreReclaimedWhenASheetCloses) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    QSignalSpy reclaim(screen.get(), &PlayerScreenState::reclaimKeysRequested);
    screen->openMenu();
    settle();
    // Exactly once for one sheet: the keys must go back to the player, or its shortcuts would stay
    // dead after the menu.
    EXPECT_EQ(reclaim.count(), 1);
}

TEST_F(PlayerMenuTest, AChosenRowOpensItsSheetAsTheMenuGoesAndTheKeysComeBackAfterTheLast) {
    open({video(QStringLiteral("/videos/a.mp4")), video(QStringLiteral("/videos/b.mp4"))});
    QSignalSpy reclaim(screen.get(), &PlayerScreenState::reclaimKeysRequested);
    // The menu stays up (closing) until told; the queue sheet answers at once.
    sheetGate = PlayerReply<void>();
    // With the gate in place the menu's sheet does not finish by itself; it stays open until the
    // reply is completed.
    screen->openMenu();
    settle();
    // The copy stands for the same pending reply, so completing it later closes the menu. The gate
    // is then emptied, so that the queue sheet opened next is not held as well.
    PlayerReply<void> menuClosed = *sheetGate;
    sheetGate.reset();
    ASSERT_EQ(sheetsShown, QStringList{QStringLiteral("PlayerMenuSheet.qml")});
    auto* menu = sheetProperties.first().value(QStringLiteral("menu")).value<PlayerMenu*>();
    ASSERT_TRUE(menu);
    // The queue sheet dismissed, then the menu's own answer: the row again.
    sheetAnswers = {QVariant(), static_cast<int>(Row::Queue)};
    // The choice is made while the menu is still up. Its row must act now and not again when the
    // menu answers with the same row later.
    menu->choose(Row::Queue);
    settle();
    EXPECT_EQ(sheetsShown, (QStringList{QStringLiteral("PlayerMenuSheet.qml"),
                                        QStringLiteral("QueueSheet.qml")}))
        << "the queue sheet comes before the menu has answered";
    // The queue sheet was dismissed at once, so the one still open is the menu.
    EXPECT_EQ(screen->sheets()->openSheets(), 1);
    EXPECT_EQ(reclaim.count(), 0) << "the menu still holds the keys";
    // Now the menu finishes and gives Row::Queue as its answer, which must not open a second queue
    // sheet.
    menuClosed.succeed();
    settle();
    EXPECT_EQ(screen->sheets()->openSheets(), 0);
    EXPECT_EQ(sheetsShown.size(), 2) << "the menu's answer opens nothing more";
    // Two sheets were open but the keys return once, when the count falls to zero and not with
    // each sheet that closes.
    EXPECT_EQ(reclaim.count(), 1) << "the keys come back once no sheet is left";
}

TEST_F(PlayerMenuTest, MouseMovementLeavesTheKeysWithAnOpenSheetOrSearch) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    sheetGate = PlayerReply<void>();
    screen->openMenu();
    settle();
    PlayerReply<void> menuClosed = *sheetGate;
    // Emptied so that later sheets are not held by the menu's gate.
    sheetGate.reset();
    QSignalSpy reclaim(screen.get(), &PlayerScreenState::reclaimKeysRequested);
    screen->mouseMoved(10, 10);
    screen->mouseMoved(50, 20);
    settle();
    // A mouse movement normally takes the keys back for the player; with a sheet open that would
    // pull them away from it in mid-use.
    EXPECT_EQ(reclaim.count(), 0) << "the menu keeps the keys";
    menuClosed.succeed();
    settle();
    ASSERT_EQ(reclaim.count(), 1) << "the closing menu gives them back";
    // With no sheet open a single movement reclaims the keys, which brings the count to 2.
    screen->mouseMoved(60, 30);
    settle();
    EXPECT_EQ(reclaim.count(), 2);

    // The subtitle search, a sheet of its own, holds them too while it is open.
    searchGate = PlayerReply<void>();
    screen->findSubtitles();
    settle();
    // Shows that the search really opened, so that the checks on the keys below mean something.
    ASSERT_EQ(searchQueries.size(), 1);
    EXPECT_TRUE(screen->sheetOpen());
    screen->mouseMoved(70, 40);
    settle();
    EXPECT_EQ(reclaim.count(), 2);
    // This gate is still in place and is completed directly; closing the search adds the third
    // reclaim.
    searchGate->succeed();
    settle();
    EXPECT_FALSE(screen->sheetOpen());
    EXPECT_EQ(reclaim.count(), 3);
}

// ---- sleep ----

TEST_F(PlayerMenuTest, TheSleepCountdownCountsDownAndPausesAtItsEnd) {
    // An hour long, so that the video cannot end by itself before the 30 minutes are over.
    open({video(QStringLiteral("/videos/a.mp4"), 3600s)});
    auto m = menu();
    screen->sleepTimer()->chooseMinutes(30);
    EXPECT_EQ(m->sleepLabel(), QStringLiteral("30 min left"));
    // 30 seconds are left, and a started minute counts as a whole one.
    advance(std::chrono::minutes(29) + std::chrono::seconds(30), 10s);
    EXPECT_EQ(m->sleepLabel(), QStringLiteral("1 min left"));
    EXPECT_TRUE(fake->state().playing);
    // One second more than what is left, in steps of a second, so the end is passed for certain.
    advance(31s, 1s);
    EXPECT_FALSE(fake->state().playing);
    EXPECT_EQ(m->sleepLabel(), QStringLiteral("Off"));
    EXPECT_TRUE(screen->sleepTimer()->off());
}

TEST(SleepMinutesLeft, RoundUpTheWholeSecondsAndShowAtLeastOne) {
    // The milliseconds are cut to whole seconds first and those are rounded up to minutes: 61000
    // gives 61 seconds and so 2, while 60999 gives 60 seconds and so 1. A value below zero is
    // raised to 1.
    EXPECT_EQ(SleepTimer::minutesLeft(std::chrono::milliseconds(61000)), 2);
    EXPECT_EQ(SleepTimer::minutesLeft(std::chrono::milliseconds(59900)), 1);
    EXPECT_EQ(SleepTimer::minutesLeft(std::chrono::milliseconds(60999)), 1);
    EXPECT_EQ(SleepTimer::minutesLeft(std::chrono::milliseconds(-5)), 1);
    EXPECT_EQ(SleepTimer::minutesLeft(std::chrono::minutes(90)), 90);
}

TEST_F(PlayerMenuTest, AtTheEndStopsDespiteMoreItemsAndRepeatAll) {
    // Repeating the list and a second item are both reasons to go on playing; the timer has to win
    // over them.
    PlayerPrefs::repeat = PlayRepeat::all;
    open({video(QStringLiteral("/videos/a.mp4"), 10s), video(QStringLiteral("/videos/b.mp4"))});
    screen->sleepTimer()->chooseMinutes(15);
    // Replaces the running countdown: the two kinds of timer are never active together.
    screen->sleepTimer()->chooseAtEnd();
    EXPECT_FALSE(screen->sleepTimer()->running()) << "the countdown ended";
    EXPECT_EQ(screen->sleepTimer()->label(), QStringLiteral("When this video ends"));
    // One second past the end of the first video, time enough for the next item to have started.
    advance(11s, 500ms);
    EXPECT_EQ(screen->currentIndex(), 0);
    // Only the first item was ever opened, so the next was not started and stopped again.
    EXPECT_EQ(calls(QStringLiteral("open")), 1);
    EXPECT_TRUE(fake->state().completed);
    // The timer is used up by this one end and does not stop the next item as well.
    EXPECT_EQ(screen->sleepTimer()->label(), QStringLiteral("Off"));
}

TEST_F(PlayerMenuTest, TheSleepRowOpensItsSheetOverTheMenu) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    auto m = menu();
    // The request comes from the menu object, with no answer from the menu needed, so the menu can
    // stay open beneath the sheet.
    m->openSleepSheet();
    settle();
    ASSERT_EQ(sheetsShown, QStringList{QStringLiteral("SleepSheet.qml")});
    // The very same timer and not a copy: a choice in the sheet acts on the screen's own timer.
    EXPECT_EQ(sheetProperties.first().value(QStringLiteral("sleep")).value<SleepTimer*>(),
              screen->sleepTimer());
}

// ---- bookmarks ----

TEST_F(PlayerMenuTest, BookmarksAreAddedAtTheReadPositionAndSurviveReopening) {
    open({video(QStringLiteral("/videos/a.mp4"), 600s)});
    fake->jumpTo(75s);
    settle();
    BookmarksSheet sheet(QStringLiteral("/videos/a.mp4"), *fake);
    // Reads the stored bookmarks and the player's position together; the label and the next add()
    // use the position from this moment.
    runTask(sheet.reload());
    EXPECT_TRUE(sheet.loaded());
    EXPECT_TRUE(sheet.bookmarks().isEmpty());
    EXPECT_EQ(sheet.addLabel(), QStringLiteral("Add bookmark at 01:15"));
    // Playback goes on; the row keeps the time it read.
    fake->jumpTo(80s);
    EXPECT_EQ(sheet.addLabel(), QStringLiteral("Add bookmark at 01:15"));
    // Stores 75s, the time on the label, although the player is at 80s by now. The reload that
    // follows then reads 80s.
    runTask(sheet.add());
    EXPECT_EQ(sheet.bookmarks(), (QList<std::chrono::milliseconds>{75s}));
    EXPECT_EQ(sheet.addLabel(), QStringLiteral("Add bookmark at 01:20")) << "read at the reload";
    runTask(sheet.add());
    runTask(sheet.add()); // under a second from the last: not kept
    EXPECT_EQ(sheet.bookmarks(), (QList<std::chrono::milliseconds>{75s, 80s}));

    // Closing and opening again shows that the bookmarks come from the store and not from the
    // sheet or the screen.
    closeScreen();
    open({video(QStringLiteral("/videos/a.mp4"), 600s)});
    // Milliseconds as a double, the type in which a number from QML arrives; 80000 means 80s.
    sheetAnswers = {static_cast<double>(80000)};
    runTask(screen->sheets()->openBookmarksSheet());
    ASSERT_EQ(sheetsShown.last(), QStringLiteral("BookmarksSheet.qml"));
    EXPECT_EQ(sheetOptions.last().maxHeightFraction, 0.7);
    settle();
    EXPECT_EQ(fake->state().position, 80s) << "choosing a bookmark seeks to it";
    EXPECT_EQ(VideoMemoryStore::bookmarksFor(QStringLiteral("/videos/a.mp4")),
              (QList<std::chrono::milliseconds>{75s, 80s}));

    BookmarksSheet again(QStringLiteral("/videos/a.mp4"), *fake);
    // A bookmark is removed by its time, not by its place in the list.
    runTask(again.remove(75s));
    EXPECT_EQ(again.bookmarks(), (QList<std::chrono::milliseconds>{80s}));
}

TEST_F(PlayerMenuTest, AStreamHasNoBookmarksSheet) {
    open({stream(QStringLiteral("https://x.test/s"))});
    // Called past the menu, which shows no such row for a stream, so the sheet's own refusal is
    // what is tested.
    runTask(screen->sheets()->openBookmarksSheet());
    EXPECT_TRUE(sheetsShown.isEmpty());
}

// ---- picture and sync ----

TEST_F(PlayerMenuTest, TheAudioDelayMovesInTenthsShownWithOneDecimalAndSentWithTwo) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    // A reference to the screen's own object, so that changes made through it reach the fake
    // player.
    PlayerPicture& picture = *screen->picture();
    EXPECT_EQ(picture.audioDelayLabel(), QStringLiteral("Audio delay: 0.0s"));
    // False moves the delay down and true moves it up, by 0.1s each.
    picture.nudgeAudioDelay(false);
    settle();
    EXPECT_EQ(picture.audioDelayLabel(), QStringLiteral("Audio delay: -0.1s"));
    EXPECT_EQ(fake->mpvProperties().value(QStringLiteral("audio-delay")), QStringLiteral("-0.10"));
    // Four steps up from -0.1 pass zero and end at 0.3. Tenths are not exact in binary, so the
    // fixed decimals in both texts also hide the rounding of repeated steps.
    for (int i = 0; i < 4; ++i) {
        picture.nudgeAudioDelay(true);
    }
    settle();
    EXPECT_EQ(picture.audioDelayLabel(), QStringLiteral("Audio delay: 0.3s"));
    EXPECT_EQ(fake->mpvProperties().value(QStringLiteral("audio-delay")), QStringLiteral("0.30"));
}

TEST_F(PlayerMenuTest, ResetPutsEverythingBackAndTheNextItemKeepsOnlyTheAdjustments) {
    open({video(QStringLiteral("/videos/a.mp4")), video(QStringLiteral("/videos/b.mp4"))});
    PlayerPicture& picture = *screen->picture();
    // Rounded to a whole number: 41.4 shows as 41 and is still 41 for the next item.
    picture.setAdjustment(PlayerPicture::Brightness, 41.4);
    picture.setAdjustment(PlayerPicture::Contrast, -15);
    EXPECT_EQ(picture.adjustmentTitle(PlayerPicture::Brightness), QStringLiteral("Brightness  41"));
    EXPECT_EQ(picture.adjustmentTitle(PlayerPicture::Contrast), QStringLiteral("Contrast  -15"));
    // Two quarter turns make 180 degrees.
    picture.rotate();
    picture.rotate();
    picture.setMirror(true);
    EXPECT_EQ(picture.rotationLabel(), QString::fromUtf8("180°"));
    settle();
    EXPECT_EQ(fake->mpvProperties().value(QStringLiteral("contrast")), QStringLiteral("-15"));

    // Splits the values into two groups: brightness and the like belong to the viewer and stay,
    // while turning and mirroring belong to one video and go.
    screen->playNext();
    settle();
    EXPECT_EQ(picture.brightness(), 41) << "adjustments stay for the next item";
    EXPECT_EQ(picture.rotation(), 0) << "upright again";
    EXPECT_FALSE(picture.mirror());

    // Gives the reset a delay and a turn to undo, next to the brightness and contrast left from
    // before.
    picture.nudgeAudioDelay(true);
    picture.rotate();
    picture.reset();
    settle();
    // Saturation was never changed but must read "0" too: a property that was never sent would be
    // an empty string here.
    for (const char* name : {"brightness", "contrast", "saturation"}) {
        EXPECT_EQ(fake->mpvProperties().value(QString::fromLatin1(name)), QStringLiteral("0"))
            << name;
    }
    EXPECT_EQ(fake->mpvProperties().value(QStringLiteral("audio-delay")), QStringLiteral("0.00"));
    EXPECT_EQ(picture.rotation(), 0);
    EXPECT_EQ(picture.brightness(), 0);
}

TEST_F(PlayerMenuTest, FourRotationsComeBackUprightAndFrameStepsAreSent) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    PlayerPicture& picture = *screen->picture();
    QStringList labels;
    // Collects a label after every turn, so that both the order and the return to zero after the
    // fourth are checked.
    for (int i = 0; i < 4; ++i) {
        picture.rotate();
        labels.append(picture.rotationLabel());
    }
    EXPECT_EQ(labels, (QStringList{QString::fromUtf8("90°"), QString::fromUtf8("180°"),
                                   QString::fromUtf8("270°"), QString::fromUtf8("0°")}));
    runTask(picture.stepFrame(true));
    runTask(picture.stepFrame(false));
    // Only the last two commands count, as opening the video may have sent others before them.
    EXPECT_EQ(
        fake->mpvCommands().mid(fake->mpvCommands().size() - 2),
        (QList<QStringList>{{QStringLiteral("frame-step")}, {QStringLiteral("frame-back-step")}}));
}

// ---- the video box ----

struct BoxCase {
    const char* name;
    VideoAspect aspect;
    // Quarter turns: 1 is 90 degrees and 3 is 270.
    int turns;
    // The box before it is turned about its centre, which is why a turned case can have sides that
    // do not seem to fit the view.
    QRectF box; // in a 1600x900 view, for a 320x240 picture
};

class VideoBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(VideoBox, HasTheModesShapeAndTurnsWithThePicture) {
    const BoxCase& c = GetParam();
    EXPECT_EQ(VideoLayout::box(1600, 900, 320, 240, VideoLayout::indexOf(c.aspect), c.turns),
              c.box);
}

// Fit takes the smaller of 1600 / 320 = 5 and 900 / 240 = 3.75, giving 1200x900 with 200 free on
// each side. Crop takes the larger, giving 1600x1200 with 150 beyond the top and bottom. With a
// quarter turn the height limits: 900 / 320 = 2.8125 gives a box of 900x675, which stands 675 wide
// and 900 high once turned.
INSTANTIATE_TEST_SUITE_P(
    Modes, VideoBox,
    ::testing::Values(
        BoxCase{"FitLeavesBarsAtTheSides", VideoAspect::fit, 0, QRectF(200, 0, 1200, 900)},
        BoxCase{"CropOverhangsAboveAndBelow", VideoAspect::crop, 0, QRectF(0, -150, 1600, 1200)},
        BoxCase{"StretchFillsTheView", VideoAspect::stretch, 0, QRectF(0, 0, 1600, 900)},
        BoxCase{"WideForcesSixteenByNine", VideoAspect::wide, 0, QRectF(0, 0, 1600, 900)},
        BoxCase{"ClassicForcesFourByThree", VideoAspect::classic, 0, QRectF(200, 0, 1200, 900)},
        // Turned a quarter, the picture stands 3:4: its box is 900 high once turned.
        BoxCase{"AQuarterTurnSwapsTheSides", VideoAspect::fit, 1, QRectF(350, 112.5, 900, 675)},
        BoxCase{"StretchTurnedFillsTheViewOnceTurned", VideoAspect::stretch, 3,
                QRectF(350, -350, 900, 1600)},
        BoxCase{"AHalfTurnKeepsTheShape", VideoAspect::fit, 2, QRectF(200, 0, 1200, 900)}),
    testing_support::CaseName());

TEST(VideoAspectCycle, GoesThroughTheFiveModesAndKeepsAnUnknownIndexFit) {
    VideoAspect aspect = VideoAspect::fit;
    // Uses the count and not a fixed five, so a mode that is added but left out of the cycle makes
    // this fail.
    for (int i = 0; i < VideoLayout::kAspectCount; ++i) {
        aspect = VideoLayout::next(aspect);
    }
    EXPECT_EQ(aspect, VideoAspect::fit);
    // Indexes run from 0 to 4; one outside that range, as a stored setting might hold, falls back
    // to fit.
    EXPECT_EQ(VideoLayout::aspectAt(7), VideoAspect::fit);
    EXPECT_EQ(VideoLayout::label(VideoAspect::crop), QStringLiteral("Fill (crop)"));
}

} // namespace
} // namespace player_test
