// The screen's keys carried out alone: each key reaches its one action on the screen, the play,
// pause and seek keys show the controls as well, the seek keys move by the "tapSec" setting as it
// stands at the press, and a key the player does not take does nothing.

#include "app/player/player_prefs.h"
#include "app/player/screen_keys.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <Qt>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Takes the place of the player screen: each action hook adds one entry to a list in the order it
// runs, so a whole key press can be compared as one text. The fullscreen hook is the exception, as
// it only answers a question and leaves no entry. The hooks point back to the recorder, so it must
// outlive the ScreenKeys it hands out.
class ScreenKeysRecorder {
public:
    ScreenKeys keys() {
        return ScreenKeys(ScreenKeys::Hooks{
            .fullscreen = [this] { return fullscreen; },
            .playPause = [this] { calls.append(QStringLiteral("playPause")); },
            .seekBy =
                [this](std::chrono::milliseconds by) {
                    calls.append(QStringLiteral("seekBy %1").arg(by.count()));
                },
            .showControlsBriefly = [this] { calls.append(QStringLiteral("show")); },
            .next = [this] { calls.append(QStringLiteral("next")); },
            .previous = [this] { calls.append(QStringLiteral("previous")); },
            .toggleFullscreen = [this] { calls.append(QStringLiteral("fullscreen")); },
            .toggleMute = [this] { calls.append(QStringLiteral("mute")); },
        });
    }

    // Set by the test alone. The toggleFullscreen hook only records its call and does not flip
    // this, so a press never changes the state for the next one.
    bool fullscreen = false;
    QStringList calls;
};

struct KeyCase {
    const char* name;
    int key;
    int modifiers;
    bool fullscreen;
    bool handled;
    const char* calls; // space-separated, in order
};

// The tap setting is a shared static: each test starts and ends with its default.
class ScreenKeysTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::tapSec = 10; }
    void TearDown() override { PlayerPrefs::tapSec = 10; }
};

class ScreenKeyCases : public ScreenKeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScreenKeyCases, RunsTheKeysActionOnTheScreen) {
    const KeyCase& c = GetParam();
    ScreenKeysRecorder recorder;
    recorder.fullscreen = c.fullscreen;
    EXPECT_EQ(recorder.keys().handle(c.key, c.modifiers), c.handled);
    // The entries are joined with commas, so "seekBy -10000,show" checks the amount, the direction
    // and that the controls show after the seek.
    EXPECT_EQ(recorder.calls.join(u','), QString::fromLatin1(c.calls));
}

// The seek rows rely on the default tapSec of 10 from SetUp: 10 s becomes 10000 ms, negative for
// Left. Escape has two rows because it is taken only in full screen, and Right has a second one to
// show that Ctrl turns a bound key into one not taken.
const KeyCase kKeys[] = {
    {"SpacePlaysOrPausesAndShowsTheControls", Qt::Key_Space, 0, false, true, "playPause,show"},
    {"UpOnlyShowsTheControls", Qt::Key_Up, 0, false, true, "show"},
    {"LeftSeeksBackAndShowsTheControls", Qt::Key_Left, 0, false, true, "seekBy -10000,show"},
    {"RightSeeksForwardAndShowsTheControls", Qt::Key_Right, 0, false, true, "seekBy 10000,show"},
    {"NPlaysTheNextAlone", Qt::Key_N, 0, false, true, "next"},
    {"PPlaysThePreviousAlone", Qt::Key_P, 0, false, true, "previous"},
    {"FTogglesFullScreen", Qt::Key_F, 0, false, true, "fullscreen"},
    {"EscapeLeavesFullScreen", Qt::Key_Escape, 0, true, true, "fullscreen"},
    {"EscapeOutsideFullScreenIsNotTaken", Qt::Key_Escape, 0, false, false, ""},
    {"MTogglesMute", Qt::Key_M, 0, false, true, "mute"},
    {"CtrlRightIsNotTaken", Qt::Key_Right, Qt::ControlModifier, false, false, ""},
    {"AnUnboundKeyIsNotTaken", Qt::Key_Q, 0, false, false, ""},
};

INSTANTIATE_TEST_SUITE_P(Keys, ScreenKeyCases, ::testing::ValuesIn(kKeys),
                         testing_support::CaseName{});

TEST_F(ScreenKeysTest, TheSeekKeysMoveByTheTapSettingAsItStandsAtThePress) {
    ScreenKeysRecorder recorder;
    // One object serves both presses, so a tap setting read once at construction would fail the
    // test.
    const ScreenKeys keys = recorder.keys();
    PlayerPrefs::tapSec = 30;
    EXPECT_TRUE(keys.handle(Qt::Key_Right, 0));
    PlayerPrefs::tapSec = 5;
    EXPECT_TRUE(keys.handle(Qt::Key_Left, 0));
    // 30 s gives 30000 ms for the first press and 5 s gives -5000 ms for the second.
    EXPECT_EQ(recorder.calls,
              (QStringList{u"seekBy 30000"_qs, u"show"_qs, u"seekBy -5000"_qs, u"show"_qs}));
}

TEST_F(ScreenKeysTest, EscapeFollowsTheFullScreenStateAtEachPress) {
    ScreenKeysRecorder recorder;
    const ScreenKeys keys = recorder.keys();
    EXPECT_FALSE(keys.handle(Qt::Key_Escape, 0));
    // Changed after the keys were made, so the second Escape is taken only if the hook is asked
    // again at the press.
    recorder.fullscreen = true;
    EXPECT_TRUE(keys.handle(Qt::Key_Escape, 0));
    // A single entry: the first Escape, outside full screen, ran no action.
    EXPECT_EQ(recorder.calls, QStringList{u"fullscreen"_qs});
}

} // namespace
