// The rule of an item's end alone: the sleep timer at the end comes first, then the next entry,
// then "repeat all" over one item or a list; other repeat modes stay at the end.

#include "app/player/item_end_rule.h"
#include "app/player/player_prefs.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

using Step = ItemEndRule::Step;

struct EndCase {
    const char* name;
    bool sleepAtEnd;
    bool canNext;
    PlayRepeat repeat;
    int queueLength;
    Step step;
};

class ItemEndRuleTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ItemEndRuleTest, GivesTheStepAfterTheEnd) {
    const EndCase& c = GetParam();
    EXPECT_EQ(ItemEndRule::stepFor(c.sleepAtEnd, c.canNext, c.repeat, c.queueLength), c.step);
}

const EndCase kEnds[] = {
    {"SleepAtTheEndStopsBeforeTheNext", true, true, PlayRepeat::all, 3, Step::EndSleep},
    {"SleepAtTheEndOfTheLastItem", true, false, PlayRepeat::off, 1, Step::EndSleep},
    {"AnEntryAfterPlaysNext", false, true, PlayRepeat::off, 3, Step::PlayNext},
    {"AnEntryAfterPlaysNextUnderRepeatAll", false, true, PlayRepeat::all, 3, Step::PlayNext},
    {"TheLastEntryStaysWithoutRepeat", false, false, PlayRepeat::off, 3, Step::Stay},
    {"TheLastEntryStaysUnderRepeatOne", false, false, PlayRepeat::one, 3, Step::Stay},
    {"RepeatAllOverOneItemPlaysItAgain", false, false, PlayRepeat::all, 1, Step::PlayAgain},
    {"RepeatAllOverAListGoesBackToTheFirst", false, false, PlayRepeat::all, 3, Step::PlayFirst},
};
INSTANTIATE_TEST_SUITE_P(Ends, ItemEndRuleTest, ::testing::ValuesIn(kEnds),
                         testing_support::CaseName{});

} // namespace
