// The equaliser without libmpv: the custom filter text of five gains, the band control's rules,
// the presets' names and texts, and the screen's equaliser on the fake player (what is set,
// what is remembered, a refused chain, a player without filters, the re-apply at each load).

#include "tests/app/player/player_screen_fixture.h"

#include "app/music/music_controller.h"
#include "app/player/eq_filter.h"
#include "app/player/eq_gains.h"
#include "app/player/eq_preset.h"
#include "app/player/player_equaliser.h"
#include "app/player/player_prefs.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace player_test {
namespace {

using testing_support::runTask;

// Checks the equaliser from its filter text up to the screen. The first tests pin pure functions
// and the band control: gains become a chain, labels are rounded, and presets map to names and
// filters. The later ones open the screen on the fake player and follow a choice through three
// places that must agree: the player's af property, the stored PlayerPrefs and the selected chip.
// A stored choice has to be set before open, because the load is what applies it.
struct FilterCase {
    const char* name;
    QList<double> gains;
    const char* filter;
};

class CustomEqFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(CustomEqFilter, BuildsTheChainOfTheBandsThatCount) {
    // The text is compared whole, so the order of the bands, the one decimal and the leading
    // volume are all part of what is kept.
    EXPECT_EQ(eq_filter::customEqFilter(GetParam().gains), QString::fromUtf8(GetParam().filter));
    // Music builds its custom equaliser with the same text.
    EXPECT_EQ(MusicController::customEqFilter(GetParam().gains),
              QString::fromUtf8(GetParam().filter));
}

// The volume is lowered by half of the largest boost, not of their sum: with 6 and 2 it is -3.0,
// with 0.6 it is -0.3. A list with cuts alone gets no volume part. Gains within 0.05 of zero and
// not-a-number are left out, and if no band remains the text is empty. A sixth gain of 9 counts
// neither as a band nor towards the volume, which stays at -0.5 for the gain of 1.
INSTANTIATE_TEST_SUITE_P(
    Gains, CustomEqFilter,
    ::testing::Values(
        FilterCase{"AllZeroIsNoFilter", {0, 0, 0, 0, 0}, ""},
        FilterCase{"BelowATwentiethOfADbIsLeftOut", {0.04, -0.049, 0, 0, 0}, ""},
        FilterCase{"TheWorkedExample",
                   {6, 0, 0, -3, 2},
                   "lavfi=[volume=-3.0dB,equalizer=f=60:t=o:w=1.4:g=6.0,"
                   "equalizer=f=3600:t=o:w=1.4:g=-3.0,equalizer=f=14000:t=o:w=1.4:g=2.0]"},
        FilterCase{"OnlyCutsNeedNoVolume",
                   {0, -2, 0, 0, -4.5},
                   "lavfi=[equalizer=f=230:t=o:w=1.4:g=-2.0,equalizer=f=14000:t=o:w=1.4:g=-4.5]"},
        FilterCase{"GainsBeyondTheFifthAreIgnored",
                   {0, 0, 0, 0, 1, 9},
                   "lavfi=[volume=-0.5dB,equalizer=f=14000:t=o:w=1.4:g=1.0]"},
        FilterCase{
            "AShortListUsesWhatItHas", {3}, "lavfi=[volume=-1.5dB,equalizer=f=60:t=o:w=1.4:g=3.0]"},
        FilterCase{"NotANumberIsLeftOut",
                   {std::numeric_limits<double>::quiet_NaN(), 0, 0.6, 0, 0},
                   "lavfi=[volume=-0.3dB,equalizer=f=910:t=o:w=1.4:g=0.6]"}),
    testing_support::CaseName());

TEST(EqGainsLabels, RoundToWholeDecibelsAndNameTheBands) {
    EXPECT_EQ(EqGains::gainLabel(3), QStringLiteral("+3 dB"));
    EXPECT_EQ(EqGains::gainLabel(0), QStringLiteral("0 dB"));
    EXPECT_EQ(EqGains::gainLabel(0.4), QStringLiteral("0 dB"));
    // A small cut must read 0 dB without a minus sign. A half goes away from zero on both sides,
    // so 0.5 becomes +1 and -0.5 becomes -1.
    EXPECT_EQ(EqGains::gainLabel(-0.4), QStringLiteral("0 dB"));
    EXPECT_EQ(EqGains::gainLabel(0.5), QStringLiteral("+1 dB"));
    EXPECT_EQ(EqGains::gainLabel(-0.5), QStringLiteral("-1 dB"));
    EXPECT_EQ(EqGains::gainLabel(-5), QStringLiteral("-5 dB"));
    const QStringList bands{EqGains::bandLabel(0), EqGains::bandLabel(1), EqGains::bandLabel(2),
                            EqGains::bandLabel(3), EqGains::bandLabel(4)};
    EXPECT_EQ(bands, (QStringList{QStringLiteral("60 Hz"), QStringLiteral("230 Hz"),
                                  QStringLiteral("910 Hz"), QStringLiteral("3.6 kHz"),
                                  QStringLiteral("14 kHz")}));
}

TEST(EqGainsReset, IsEnabledByAnyGainOffZeroAndClearsTheListInPlace) {
    EqGains gains;
    EXPECT_FALSE(gains.resetEnabled());
    gains.setGains({0, 0, 0.4, 0, 0});
    // 0.4 is labelled 0 dB, yet it can be reset: the test is on the exact gain and not on the
    // rounded label.
    EXPECT_TRUE(gains.resetEnabled());
    // Not-a-number is unequal to zero, so it counts as something to reset.
    EXPECT_TRUE(EqGains::resetEnabled({0, std::numeric_limits<double>::quiet_NaN()}));

    gains.setGains({3, 0, -2, 0, 6});
    const QList<double>* list = &gains.gains();
    gains.reset();
    // The same address shows that the list was cleared in place, so a reference taken before the
    // reset still sees the current gains.
    EXPECT_EQ(&gains.gains(), list);
    EXPECT_EQ(gains.gains(), (QList<double>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(gains.resetEnabled());
}

TEST(EqGainsMove, StoresTheValueAtItsBandBeforeSayingSo) {
    EqGains gains;
    QList<double> seen;
    // The slot runs inside setGain and reads the gains at that moment. If the signal came before
    // the store, seen would hold the old zeros.
    QObject::connect(&gains, &EqGains::changed, [&] { seen = gains.gains(); });
    gains.setGain(2, 4);
    EXPECT_EQ(seen, (QList<double>{0, 0, 4.0, 0, 0}));
    // An index past the fifth band is ignored, and the list neither grows nor changes.
    gains.setGain(7, 1); // no such band
    EXPECT_EQ(gains.gains(), (QList<double>{0, 0, 4.0, 0, 0}));
}

TEST(EqPresets, HaveTheirNamesLabelsAndFilters) {
    const QStringList names{QStringLiteral("normal"), QStringLiteral("bass"),
                            QStringLiteral("treble"), QStringLiteral("vocal"),
                            QStringLiteral("night")};
    const QStringList labels{QStringLiteral("Normal"), QStringLiteral("Bass boost"),
                             QStringLiteral("Treble boost"), QStringLiteral("Clear voice"),
                             QStringLiteral("Night mode")};
    // The presets are matched to the two lists by index, so a preset added to all or moved within
    // it needs the same change in names and labels.
    for (std::size_t i = 0; i < eq_preset::all.size(); ++i) {
        const EqPreset preset = eq_preset::all.at(i);
        EXPECT_EQ(eq_preset::name(preset), names.at(static_cast<qsizetype>(i)));
        EXPECT_EQ(eq_preset::label(preset), labels.at(static_cast<qsizetype>(i)));
        EXPECT_EQ(eq_preset::fromName(names.at(static_cast<qsizetype>(i))), preset);
    }
    EXPECT_EQ(eq_preset::filter(EqPreset::normal), QString());
    EXPECT_EQ(eq_preset::filter(EqPreset::bass), QStringLiteral("lavfi=[bass=g=8:f=110:w=0.6]"));
    EXPECT_EQ(eq_preset::filter(EqPreset::treble),
              QStringLiteral("lavfi=[treble=g=6:f=4000:w=0.6]"));
    EXPECT_EQ(eq_preset::filter(EqPreset::vocal),
              QStringLiteral("lavfi=[equalizer=f=2500:t=o:w=2:g=5,bass=g=-3:f=120]"));
    EXPECT_EQ(eq_preset::filter(EqPreset::night),
              QStringLiteral("lavfi=[dynaudnorm=f=250:g=15:p=0.8]"));
    // custom is stored in the same setting as the preset names but is no preset, so looking it up
    // gives nothing.
    EXPECT_FALSE(eq_preset::fromName(QStringLiteral("custom")));
}

// ---- the screen's equaliser on the fake player ----

class PlayerEqualiserTest : public PlayerScreenTest {
protected:
    // Asks the screen each time, because the equaliser belongs to the open screen: a reference
    // kept across closeScreen would no longer be valid.
    PlayerEqualiser& eq() { return *screen->equaliser(); }
    // Reads the player's property and not the screen's state, so it can also be used after the
    // screen is closed.
    QString af() const { return fake->mpvProperties().value(QStringLiteral("af")); }
};

TEST_F(PlayerEqualiserTest, ChoosingBassSetsItsChainAndRemembersIt) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    runTask(eq().choose(static_cast<int>(EqPreset::bass)));
    EXPECT_EQ(af(), QStringLiteral("lavfi=[bass=g=8:f=110:w=0.6]"));
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("bass"));
    EXPECT_EQ(eq().selectedChip(), static_cast<int>(EqPreset::bass));
    EXPECT_FALSE(eq().failed());
    // Closed and opened again: the chip is still the chosen one (the setting carries it).
    closeScreen();
    open({video(QStringLiteral("/videos/a.mp4"))});
    EXPECT_EQ(eq().selectedChip(), static_cast<int>(EqPreset::bass));
}

TEST_F(PlayerEqualiserTest, ChoosingNormalClearsTheChainWithoutReadingItBack) {
    PlayerPrefs::eq = QStringLiteral("treble");
    open({video(QStringLiteral("/videos/a.mp4"))});
    // Counted after the open, because loading with treble may have read properties already; only
    // reads made by the choice itself matter.
    const int readsBefore = calls(QStringLiteral("mpv.get"));
    runTask(eq().choose(static_cast<int>(EqPreset::normal)));
    EXPECT_EQ(af(), QString());
    EXPECT_EQ(calls(QStringLiteral("mpv.get")), readsBefore);
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("normal"));
}

TEST_F(PlayerEqualiserTest, AStoredCustomChoiceIsAppliedAtEachLoadWithoutStoringAgain) {
    PlayerPrefs::eq = QStringLiteral("custom");
    PlayerPrefs::eqBands = {0, 3, 0, 0, -2};
    open({video(QStringLiteral("/videos/a.mp4")), video(QStringLiteral("/videos/b.mp4"))});
    // Only the second and the fifth band count here: the boost of 3 lowers the volume by 1.5 dB,
    // then come 230 Hz with 3.0 and 14000 Hz with -2.0.
    const QString chain = eq_filter::customEqFilter({0, 3, 0, 0, -2});
    EXPECT_EQ(af(), chain);
    EXPECT_TRUE(eq().custom());
    // The gains edited but not applied: the next load applies the stored ones' copy, which the
    // band control edits; nothing is stored by a load.
    PlayerPrefs::eqBands = {1, 1, 1, 1, 1};
    screen->playNext();
    settle();
    EXPECT_EQ(af(), chain);
    EXPECT_EQ(PlayerPrefs::eqBands, (std::array<double, 5>{1, 1, 1, 1, 1}));
}

TEST_F(PlayerEqualiserTest, TheCustomBandsAreRememberedWhenTheyTake) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    // Editing the gains alone neither sets nor stores anything; choosing the custom chip does
    // both.
    eq().gains()->setGains({2, 0, 0, 0, 0});
    runTask(eq().choose(PlayerEqualiser::kCustomChip));
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("custom"));
    EXPECT_EQ(PlayerPrefs::eqBands, (std::array<double, 5>{2, 0, 0, 0, 0}));
    EXPECT_TRUE(eq().custom());
    // All bands back to 0: the empty chain always takes, custom stays on.
    eq().gains()->reset();
    runTask(eq().setCustomEq());
    EXPECT_EQ(af(), QString());
    EXPECT_TRUE(eq().custom());
    EXPECT_EQ(PlayerPrefs::eqBands, (std::array<double, 5>{0, 0, 0, 0, 0}));
}

TEST_F(PlayerEqualiserTest, ARefusedChainShowsTheFailureAndKeepsWhatIsInForce) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    runTask(eq().choose(static_cast<int>(EqPreset::bass)));
    // Set after bass has been applied, so there is a chain in force to fall back on when this one
    // is refused.
    fake->refuseFilter(eq_preset::filter(EqPreset::night));
    runTask(eq().choose(static_cast<int>(EqPreset::night)));
    EXPECT_TRUE(eq().failed());
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("bass")) << "nothing stored";
    EXPECT_EQ(af(), eq_preset::filter(EqPreset::bass));
    EXPECT_EQ(eq().selectedChip(), static_cast<int>(EqPreset::bass)) << "what is in force";
    // The next successful apply removes the line.
    runTask(eq().choose(static_cast<int>(EqPreset::treble)));
    EXPECT_FALSE(eq().failed());
}

TEST_F(PlayerEqualiserTest, APlayerWithoutFiltersShowsNormalAndTheFailure) {
    // Done before the open, so the screen meets a player without filters from its first load on.
    // No chain can be in force then, and the chip has to show normal whatever was asked for.
    fake->setMpvPresent(false);
    open({video(QStringLiteral("/videos/a.mp4"))});
    runTask(eq().choose(static_cast<int>(EqPreset::vocal)));
    EXPECT_TRUE(eq().failed());
    EXPECT_EQ(eq().selectedChip(), static_cast<int>(EqPreset::normal));
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("normal"));
}

TEST_F(PlayerEqualiserTest, ClosingTheScreenClearsTheChain) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    runTask(eq().choose(static_cast<int>(EqPreset::bass)));
    closeScreen();
    // The player outlives the screen, so a chain left behind would also change the sound of
    // whatever it plays next.
    EXPECT_EQ(af(), QString());
}

} // namespace
} // namespace player_test
