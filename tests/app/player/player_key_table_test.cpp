// The player's key table alone: which keys act, with which modifiers, and Escape only while full
// screen.

#include "app/player/player_key_table.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <Qt>

namespace {

using Action = PlayerKeyTable::Action;

struct KeyCase {
    // Labels the case in the test's output. gtest accepts only letters, digits and underscores
    // here and needs each name to be unique in the suite.
    const char* name;
    int key;
    // Qt modifier flags as a plain int, with 0 for none.
    int modifiers;
    bool fullscreen;
    Action action;
};

class PlayerKeyTableTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PlayerKeyTableTest, GivesTheKeysAction) {
    const KeyCase& c = GetParam();
    // The answer depends on these three arguments alone, so no screen or player is needed.
    EXPECT_EQ(PlayerKeyTable::actionFor(c.key, c.modifiers, c.fullscreen), c.action);
}

// Shift and the keypad flag leave a key its action, while Control, Alt and Meta take it away: N
// with Shift still gives Next, N with Control gives None. Full screen matters for Escape, which
// has an action only there, whereas F toggles from within it too.
const KeyCase kKeys[] = {
    {"SelectPlaysOrPauses", Qt::Key_Select, 0, false, Action::PlayPause},
    {"KeypadEnterPlaysOrPauses", Qt::Key_Enter, Qt::KeypadModifier, false, Action::PlayPause},
    {"MediaPlayPausePlaysOrPauses", Qt::Key_MediaTogglePlayPause, 0, false, Action::PlayPause},
    {"DownShowsTheControls", Qt::Key_Down, 0, false, Action::ShowControls},
    {"MediaNextPlaysTheNext", Qt::Key_MediaNext, 0, false, Action::Next},
    {"MediaPreviousPlaysThePrevious", Qt::Key_MediaPrevious, 0, false, Action::Previous},
    {"ShiftNStillPlaysTheNext", Qt::Key_N, Qt::ShiftModifier, false, Action::Next},
    {"CtrlNIsTheWindows", Qt::Key_N, Qt::ControlModifier, false, Action::None},
    {"AltLeftIsTheWindows", Qt::Key_Left, Qt::AltModifier, false, Action::None},
    {"MetaFIsTheWindows", Qt::Key_F, Qt::MetaModifier, false, Action::None},
    {"CtrlSpaceIsTheWindows", Qt::Key_Space, Qt::ControlModifier, false, Action::None},
    {"EscapeWhileFullscreenLeavesIt", Qt::Key_Escape, 0, true, Action::ToggleFullscreen},
    {"EscapeOutsideFullscreenIsNotThePlayers", Qt::Key_Escape, 0, false, Action::None},
    {"FWhileFullscreenLeavesIt", Qt::Key_F, 0, true, Action::ToggleFullscreen},
    {"AnotherLetterIsNotThePlayers", Qt::Key_Q, 0, false, Action::None},
};
INSTANTIATE_TEST_SUITE_P(Keys, PlayerKeyTableTest, ::testing::ValuesIn(kKeys),
                         testing_support::CaseName{});

} // namespace
