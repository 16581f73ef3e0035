// The music player screen's and sheets' rules as tables: the layout, the seek value, the keys,
// the labels, the queue sheet's scroll start and drop arithmetic, the minutes dialog, the sleep
// sheet's minutes left, the song theme, and taking one queue row out when a song stands twice.
#include "app/look/app_theme.h"
#include "app/music/music_player_rules.h"
#include "app/music/music_player_screen_state.h"
#include "app/music/music_queue.h"

#include "music_items.h"
#include "qt_print.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <qnamespace.h>

namespace {

using namespace std::chrono_literals;
using music_test::namesOf;
using music_test::songs;

// ---- layout ----

struct LayoutCase {
    // Becomes the test's name through CaseName, as in the other tables here.
    const char* name;
    double width;
    double height;
    bool wide;
    double side;
};

class MusicPlayerLayout : public ::testing::TestWithParam<LayoutCase> {};

// The layout is wide only if the width is strictly larger. The sides fit the smaller of width less
// 32 and height less 360, held between 160 and 440: 600 by 700 gives min(568, 340) = 340, 332 by
// 1000 gives min(300, 640) = 300, and 400 by 500 gives 140, raised to 160.
TEST_P(MusicPlayerLayout, ChoosesTheLayoutAndTheDeckSquare) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(MusicPlayerRules::wideLayout(c.width, c.height), c.wide);
    EXPECT_DOUBLE_EQ(MusicPlayerRules::deckSide(c.width, c.height), c.side);
}

const LayoutCase kLayouts[] = {
    {"EqualSidesAreTall", 800, 800, false, 440},
    {"OnePixelWiderIsWide", 801, 800, true, 440},
    {"ShortWindowGetsTheLowerBound", 400, 500, false, 160},
    {"LargeWindowGetsTheUpperBound", 1000, 1200, false, 440},
    {"BetweenTheBoundsTheHeightDecides", 600, 700, false, 340},
    {"BetweenTheBoundsTheWidthDecides", 332, 1000, false, 300},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicPlayerLayout, ::testing::ValuesIn(kLayouts),
                         testing_support::CaseName{});

// A zero or negative duration gives 0 instead of a division by zero or a negative share. Positions
// outside the song are held to the ends, so 120 s of 100 s is 1 and -3 s is 0.
TEST(MusicPlayerRules, TheProgressIsClampedAndZeroWithoutADuration) {
    EXPECT_DOUBLE_EQ(MusicPlayerRules::progress(5s, 0ms), 0.0);
    EXPECT_DOUBLE_EQ(MusicPlayerRules::progress(5s, -1ms), 0.0);
    EXPECT_DOUBLE_EQ(MusicPlayerRules::progress(25s, 100s), 0.25);
    EXPECT_DOUBLE_EQ(MusicPlayerRules::progress(120s, 100s), 1.0);
    EXPECT_DOUBLE_EQ(MusicPlayerRules::progress(-3s, 100s), 0.0);
}

// Up and Return stand in for keys the screen must leave alone; None lets them go on to whatever
// else handles them.
TEST(MusicPlayerRules, KeysActOnlyForSpaceTheMediaKeysAndTheArrows) {
    using Action = MusicPlayerRules::KeyAction;
    const std::pair<int, Action> keys[] = {
        {Qt::Key_Space, Action::PlayPause}, {Qt::Key_MediaTogglePlayPause, Action::PlayPause},
        {Qt::Key_MediaNext, Action::Next},  {Qt::Key_MediaPrevious, Action::Previous},
        {Qt::Key_Left, Action::Back},       {Qt::Key_Right, Action::Forward},
        {Qt::Key_Up, Action::None},         {Qt::Key_Return, Action::None},
    };
    for (const auto& [key, action] : keys) {
        EXPECT_EQ(MusicPlayerRules::keyAction(key), action) << key;
    }
}

// ---- labels ----

TEST(MusicPlayerRules, RatesAreLabelledWithAtLeastOneFractionalDigit) {
    const std::pair<double, const char*> rates[] = {
        {0.5, "0.5\u00d7"},   {0.75, "0.75\u00d7"}, {1.0, "1.0\u00d7"},
        {1.25, "1.25\u00d7"}, {1.5, "1.5\u00d7"},   {2.0, "2.0\u00d7"},
    };
    for (const auto& [rate, label] : rates) {
        // The multiplication sign takes two bytes in UTF-8, so the label is read as UTF-8; reading
        // it as Latin-1 would turn it into two characters.
        EXPECT_EQ(MusicPlayerRules::rateLabel(rate), QString::fromUtf8(label));
    }
}

TEST(MusicPlayerRules, LooksCrossfadesRepeatAndVolumeHaveTheirLabels) {
    EXPECT_EQ(MusicPlayerRules::lookLabel(QStringLiteral("record")), u"Turning record");
    EXPECT_EQ(MusicPlayerRules::lookLabel(QStringLiteral("cover")), u"Cover art");
    EXPECT_EQ(MusicPlayerRules::lookLabel(QStringLiteral("full")), u"Full-screen cover");
    // An unknown look, such as a stored name that no longer exists, falls back to the record
    // instead of giving an empty label.
    EXPECT_EQ(MusicPlayerRules::lookLabel(QStringLiteral("disco")), u"Turning record");
    EXPECT_EQ(MusicPlayerRules::crossfadeLabel(0), u"Off");
    EXPECT_EQ(MusicPlayerRules::crossfadeLabel(12), u"12 seconds");
    EXPECT_EQ(MusicPlayerRules::repeatLabel(PlayRepeat::off), u"Off");
    EXPECT_EQ(MusicPlayerRules::repeatLabel(PlayRepeat::one), u"This one");
    EXPECT_EQ(MusicPlayerRules::repeatLabel(PlayRepeat::all), u"Whole list");
    EXPECT_EQ(MusicPlayerRules::volumeTitle(150), u"Volume boost  150%");
    // The volume is rounded to the nearest percent, not cut: 129.6 shows as 130.
    EXPECT_EQ(MusicPlayerRules::volumeTitle(129.6), u"Volume boost  130%");
}

// ---- the queue sheet ----

TEST(MusicPlayerRules, TheQueueOpensWithTheSongBeforeTheCurrentOneAtItsTop) {
    EXPECT_EQ(MusicPlayerRules::queueInitialOffset(0), 0);
    EXPECT_EQ(MusicPlayerRules::queueInitialOffset(1), 48);
    EXPECT_EQ(MusicPlayerRules::queueInitialOffset(4), 252);
}

struct DropCase {
    const char* name;
    int from;
    double dy;
    // The gap the row is dropped into, from 0 to the row count, counted while the dragged row is
    // still in the list. The target is the index after it was taken out, so it is one less when
    // the gap lies below the row's old place.
    int insertion;
    int target;
};

class MusicPlayerQueueDrop : public ::testing::TestWithParam<DropCase> {};

// Row 0 has its middle at 34 and row 1 at 102. Dragged by 69 it reaches 103, past row 1, so the
// gap is 2 and the target 2 - 1 = 1. Dragged by 30 it reaches 64 and stays. Upward, row 2 moved by
// -70 lands in gap 1, which is also the target.
TEST_P(MusicPlayerQueueDrop, ADraggedRowLandsPastTheMiddlesItPassed) {
    const DropCase& c = GetParam();
    const int insertion = MusicPlayerRules::queueDropInsertion(c.from, c.dy, 5);
    EXPECT_EQ(insertion, c.insertion);
    EXPECT_EQ(MusicPlayerRules::queueMoveTarget(c.from, insertion), c.target);
}

// Rows are 68 high; five rows.
const DropCase kDrops[] = {
    {"FirstRowBelowTheThird", 0, 3 * 68 - 10, 3, 2},
    {"ANudgeShortOfTheNextMiddleStays", 0, 30, 0, 0},
    {"JustPastTheNextMiddleSwapsThem", 0, 69, 2, 1},
    {"LastRowToTheTop", 4, -4 * 68, 0, 0},
    {"MiddleRowUpOne", 2, -70, 1, 1},
    {"FarBelowTheEndGoesLast", 1, 2000, 5, 4},
    {"FarAboveTheTopGoesFirst", 3, -2000, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicPlayerQueueDrop, ::testing::ValuesIn(kDrops),
                         testing_support::CaseName{});

// ---- the sleep sheet ----

TEST(MusicPlayerRules, TheMinutesDialogTakesOneToThreeDigitsOfAtLeastOne) {
    const std::pair<const char*, std::optional<int>> texts[] = {
        {"20", 20},  {" 7 ", 7},  {"999", 999}, {"007", 7},     {"", {}},
        {"   ", {}}, {"0", {}},   {"000", {}},  {"1000", {}},   {"-5", {}},
        {"1.5", {}}, {"12a", {}}, {"+3", {}},   {"\u0663", {}}, // an Arabic-Indic three is not one
                                                                // of the field's digits
    };
    for (const auto& [text, minutes] : texts) {
        // Outer spaces are dropped and leading zeros allowed, so " 7 " and "007" both give 7.
        // QString::toInt alone would also take "+3" and "-5", so digits and length have to be
        // checked apart from the number.
        EXPECT_EQ(MusicPlayerRules::parseMinutes(QString::fromUtf8(text)), minutes) << text;
    }
}

// Part seconds are cut before the minutes are rounded up: 60999 ms counts as 60 s and gives 1,
// while 61 s gives 2. Zero and overdue times still show 1, never 0 or less.
TEST(MusicPlayerRules, TheMinutesLeftAreRoundedUpAndAtLeastOne) {
    EXPECT_EQ(MusicPlayerRules::sleepMinutesLeft(61s), 2);
    EXPECT_EQ(MusicPlayerRules::sleepMinutesLeft(20s), 1);
    EXPECT_EQ(MusicPlayerRules::sleepMinutesLeft(60s), 1);
    EXPECT_EQ(MusicPlayerRules::sleepMinutesLeft(60999ms), 1);
    EXPECT_EQ(MusicPlayerRules::sleepMinutesLeft(0ms), 1);
    EXPECT_EQ(MusicPlayerRules::sleepMinutesLeft(-5s), 1);
    EXPECT_EQ(MusicPlayerRules::sleepMinutesLeft(15min), 15);
}

// ---- the song theme ----

TEST(MusicPlayerRules, TheThemeIsTheDarkThemeWithTheSongsSixAccentRoles) {
    ColorScheme song = ColorScheme::fromSeed(QColor(0x20, 0xa0, 0x40), true);
    // A default QColor is invalid, which stands for a role the song's scheme lacks. The theme then
    // fills the container with the primary colour, and the text on the secondary container with
    // onSecondary.
    song.primaryContainer = QColor();
    song.onSecondaryContainer = QColor();
    const ColorScheme theme = MusicPlayerScreenState::themeFor(song);
    const ColorScheme dark = AppTheme::dark();
    EXPECT_EQ(theme.primary, song.primary);
    EXPECT_EQ(theme.onPrimary, song.onPrimary);
    EXPECT_EQ(theme.primaryContainer, song.primary);
    EXPECT_EQ(theme.onPrimaryContainer, song.onPrimaryContainer);
    EXPECT_EQ(theme.secondaryContainer, song.secondaryContainer);
    EXPECT_EQ(theme.onSecondaryContainer, song.onSecondary);
    // Roles outside the six come from the app's dark theme. That includes secondary, even though
    // the song has one of its own.
    EXPECT_EQ(theme.surface, dark.surface);
    EXPECT_EQ(theme.secondary, dark.secondary);
    EXPECT_EQ(theme.error, dark.error);
}

// ---- one queue row out ----

struct RemoveAtCase {
    const char* name;
    const char* queue;
    int index;
    int row;
    // Tells the caller what to do next: Kept means playback goes on, CurrentRemoved that another
    // song has to be opened, Emptied that none is left, and None that the row did not exist.
    MusicQueue::Removal result;
    const char* after;
    int afterIndex;
};

class MusicQueueRemoveAt : public ::testing::TestWithParam<RemoveAtCase> {};

TEST_P(MusicQueueRemoveAt, TakesOutOnlyTheRowTouched) {
    const RemoveAtCase& c = GetParam();
    MusicQueue queue;
    // Starts unshuffled, so the rows stand in the order of the letters and the row numbers in the
    // table can be read off the text.
    queue.start(songs(c.queue), c.index, false);
    EXPECT_EQ(queue.removeAt(c.row), c.result);
    EXPECT_EQ(namesOf(queue.items()), QString::fromLatin1(c.after));
    EXPECT_EQ(queue.index(), c.afterIndex);
    // An emptied queue has no item at index 0, so reading it there would be out of range.
    if (c.result != MusicQueue::Removal::Emptied) {
        EXPECT_EQ(queue.current().id(), queue.items().at(c.afterIndex).id());
    }
}

// In A, B, A, C with index 2, removing row 0 shifts the index to 1 so it stays on the same copy.
// Removing row 2 keeps the index, which now means C. In A, B, C the removed last row has no
// successor, so the index drops to 1.
const RemoveAtCase kRemoveAt[] = {
    {"TheSecondCopyOfASongGoesAlone", "ABAC", 0, 2, MusicQueue::Removal::Kept, "A,B,C", 0},
    {"TheFirstCopyBeforeTheCurrentOneGoes", "ABAC", 2, 0, MusicQueue::Removal::Kept, "B,A,C", 1},
    {"TheCurrentCopyGoesAndTheNextPlays", "ABAC", 2, 2, MusicQueue::Removal::CurrentRemoved,
     "A,B,C", 2},
    {"TheCurrentLastRowGoesAndTheNewLastPlays", "ABC", 2, 2, MusicQueue::Removal::CurrentRemoved,
     "A,B", 1},
    {"TheOnlyRowEmptiesTheQueue", "A", 0, 0, MusicQueue::Removal::Emptied, "", 0},
    {"ARowOutsideChangesNothing", "AB", 1, 2, MusicQueue::Removal::None, "A,B", 1},
    {"ANegativeRowChangesNothing", "AB", 1, -1, MusicQueue::Removal::None, "A,B", 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, MusicQueueRemoveAt, ::testing::ValuesIn(kRemoveAt),
                         testing_support::CaseName{});

// The queue keeps the given order beside the playing order, and one A has to leave each. The
// playing order loses row 2, the given order its first A, so both lists still hold one A and B.
TEST(MusicQueueRemoveAt, TheGivenOrderKeepsTheOtherCopy) {
    MusicQueue queue;
    queue.start(songs("ABA"), 0, false);
    queue.removeAt(2);
    EXPECT_EQ(namesOf(queue.original()), QStringLiteral("B,A"));
    EXPECT_EQ(namesOf(queue.items()), QStringLiteral("A,B"));
}

} // namespace
