// The equaliser of music on a fake player alone: the stored choice put in force on a load, a
// refused filter, and an answer that comes after the equaliser is gone.

#include "app/music/music_eq.h"
#include "app/player/eq_filter.h"
#include "app/player/player_prefs.h"

#include "qt_print.h"

#include "support/case_name.h"
#include "support/fake_media_player.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

#include <memory>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Drives a MusicEq against a fake player and compares the filter the player was told to run with
// what the equaliser and PlayerPrefs report. Each choice runs as a coroutine task: it sends an "af
// set" command, and its outcome shows in the preset, the custom flag, the failed flag and the
// count of change callbacks. PlayerPrefs is static state, so the fixture resets it before and
// after each test.
class MusicEqTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::reset(); }
    void TearDown() override { PlayerPrefs::reset(); }

    // The filter text of the last "af set" the player ran, empty for none.
    QString lastFilter() const {
        // Searches from the newest command back, so an earlier filter never hides a later one.
        for (auto it = player.mpvCommands().crbegin(); it != player.mpvCommands().crend(); ++it) {
            if (it->size() == 3 && it->at(0) == u"af" && it->at(1) == u"set") {
                return it->at(2);
            }
        }
        return {};
    }

    testing_support::TemporaryPreferences preferences;
    testing_support::FakeMediaPlayer player;
    int changes = 0;
    // Declared last, so it is built after the player and counter its callbacks reach through this,
    // and destroyed before them.
    std::unique_ptr<MusicEq> eq = std::make_unique<MusicEq>(
        [this]() -> AbstractMediaPlayer& { return player; }, [this] { ++changes; });
};

struct SavedCase {
    const char* name;
    QString stored;
    bool superseded;
    QString filter; // the filter put in force, empty for none
    EqPreset preset;
    bool custom;
};

const SavedCase kSaved[] = {
    {"APreset", u"bass"_s, false, eq_preset::filter(EqPreset::bass), EqPreset::bass, false},
    {"TheNormalPreset", u"normal"_s, false, {}, EqPreset::normal, false},
    {"AnUnknownName", u"loud"_s, false, {}, EqPreset::normal, false},
    {"APresetForALoadSuperseded", u"bass"_s, true, {}, EqPreset::normal, false},
    {"CustomGains", u"custom"_s, false, eq_filter::customEqFilter({6, 0, 0, -3, 2}),
     EqPreset::normal, true},
};

class MusicEqSaved : public MusicEqTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(MusicEqSaved, PutsTheStoredChoiceInForceWithoutStoringItAgain) {
    const SavedCase& c = GetParam();
    PlayerPrefs::eq = c.stored;
    // The gains are stored in each case, so the preset cases also show that leftover gains do not
    // turn into a filter.
    PlayerPrefs::eqBands = {6, 0, 0, -3, 2};
    testing_support::runTask(eq->applySaved([&] { return c.superseded; }));
    EXPECT_EQ(lastFilter(), c.filter);
    EXPECT_EQ(eq->filterText(), c.filter);
    EXPECT_EQ(eq->preset(), c.preset);
    EXPECT_EQ(eq->custom(), c.custom);
    EXPECT_FALSE(eq->failed());
    EXPECT_EQ(PlayerPrefs::eq, c.stored);
    // A change is reported just where a filter went into force: 1 for bass and the custom gains, 0
    // for the normal preset, the unknown name and the superseded load.
    EXPECT_EQ(changes, c.filter.isEmpty() ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(Cases, MusicEqSaved, ::testing::ValuesIn(kSaved),
                         testing_support::CaseName());

TEST_F(MusicEqTest, ARefusedFilterKeepsTheChoiceAndTheFilterInForce) {
    testing_support::runTask(eq->setPreset(EqPreset::treble, true));
    EXPECT_EQ(PlayerPrefs::eq, u"treble"_s);
    const QString refused = eq_filter::customEqFilter({3, 3, 0, 0, 0});
    // Only this exact filter text is named for refusal, so the treble filter before it goes
    // through.
    player.refuseFilter(refused);
    testing_support::runTask(eq->setCustom({3, 3, 0, 0, 0}, true));
    EXPECT_TRUE(eq->failed());
    EXPECT_EQ(eq->preset(), EqPreset::treble);
    EXPECT_FALSE(eq->custom());
    EXPECT_EQ(eq->filterText(), eq_preset::filter(EqPreset::treble));
    EXPECT_EQ(PlayerPrefs::eq, u"treble"_s);
    EXPECT_EQ(PlayerPrefs::eqBands, (std::array<double, 5>{}));
    // The refusal is reported too, since the failed flag has changed even though the choice has
    // not.
    EXPECT_EQ(changes, 2);

    // Two gains are enough: the missing bands are filled with zero, so {1, 2} is stored as {1, 2,
    // 0, 0, 0}. The accepted filter also clears the failure.
    testing_support::runTask(eq->setCustom({1, 2}, true));
    EXPECT_FALSE(eq->failed());
    EXPECT_TRUE(eq->custom());
    EXPECT_EQ(PlayerPrefs::eq, u"custom"_s);
    EXPECT_EQ(PlayerPrefs::eqBands, (std::array<double, 5>{1, 2, 0, 0, 0}));
}

TEST_F(MusicEqTest, AnAnswerAfterTheEqualiserIsGoneChangesNothing) {
    QCoro::Task<void> setting = eq->setPreset(EqPreset::vocal, true);
    // The test owns the task, so the coroutine can still be resumed after its equaliser is
    // destroyed.
    eq.reset();
    testing_support::runTask(std::move(setting));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(PlayerPrefs::eq, u"normal"_s);
}

} // namespace
} // namespace music_test
