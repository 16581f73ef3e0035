/*
 * Checks how the player's settings survive a trip through storage, where they sit as one JSON text
 * under a single key. A test puts text there with store(), runs load(), then looks at the static
 * members of PlayerPrefs or at the text that save() writes back. Bad values are clamped or
 * replaced by their defaults one setting at a time, while text that can't be read as an object
 * gives defaults throughout. Because static members outlive a test, the fixture resets them on
 * both sides of each one.
 */
#include "app/platform/preferences.h"
#include "app/player/player_prefs.h"
#include "tests/support/case_name.h"
#include "tests/support/run_task.h"
#include "tests/support/temporary_preferences.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

using testing_support::runTask;
using Json = PlayerPrefs::Json;

namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::reset(); }
    void TearDown() override { PlayerPrefs::reset(); }

    // Takes any text, including broken JSON, since the damaged cases need it to reach load() as
    // written.
    void store(const std::string& text) {
        ASSERT_TRUE(prefs->setString(QString::fromLatin1(player_prefs_key::store),
                                     QString::fromStdString(text)));
    }
    // A missing key reads as empty text, so a save that wrote nothing fails the comparison instead
    // of crashing.
    QString stored() {
        return prefs->getString(QString::fromLatin1(player_prefs_key::store)).value_or(QString());
    }

    // gtest builds a new fixture for each test and so a new one of these, which the test with
    // nothing stored depends on.
    testing_support::TemporaryPreferences prefs;
};

const char* defaultsText =
    R"({"aspect":0,"speed":1.0,"eq":"normal","eqBands":[0.0,0.0,0.0,0.0,0.0],)"
    R"("nowPlaying":"record","crossfade":0,"bgAudio":false,"repeat":"off","subSize":32.0,)"
    R"("subColor":0,"subBg":true,"subOutline":false,"subBold":false,"subPos":0,"tapSec":10,)"
    R"("holdSpeed":2.0,"gSwipe":true,"gSeek":true,"gHold":true,"gTap":true})";

TEST_F(PlayerPrefsTest, NothingStoredGivesTheDefaultsWhichSaveAsTheTwentyKeysInOrder) {
    PlayerPrefs::speed = 3.0; // changed before load: load starts from the defaults
    runTask(PlayerPrefs::load());
    EXPECT_EQ(PlayerPrefs::speed, 1.0);
    runTask(PlayerPrefs::save());
    EXPECT_EQ(stored().toStdString(), defaultsText);
}

TEST_F(PlayerPrefsTest, ACompleteValidObjectSavesBackUnchanged) {
    // Each key holds something other than its default, so a setting that load() or save() skipped
    // would come back as the default and break the match. The bands include both limits, 12 and
    // -12, which must pass unclamped.
    const std::string full =
        R"({"aspect":3,"speed":1.25,"eq":"custom","eqBands":[1.5,-2.0,0.0,12.0,-12.0],)"
        R"("nowPlaying":"full","crossfade":8,"bgAudio":true,"repeat":"all","subSize":52.0,)"
        R"("subColor":2,"subBg":false,"subOutline":true,"subBold":true,"subPos":1,"tapSec":30,)"
        R"("holdSpeed":1.5,"gSwipe":false,"gSeek":false,"gHold":false,"gTap":false})";
    store(full);
    runTask(PlayerPrefs::load());
    EXPECT_EQ(PlayerPrefs::repeat, PlayRepeat::all);
    runTask(PlayerPrefs::save());
    EXPECT_EQ(stored().toStdString(), full);
}

TEST_F(PlayerPrefsTest, ASecondLoadForgetsUnsavedChanges) {
    // Only tapSec is stored. The second load() must bring it back to 15 and also return gTap,
    // which has no stored value, to its default of true; merging into the current members would
    // leave it false.
    store(R"({"tapSec":15})");
    runTask(PlayerPrefs::load());
    PlayerPrefs::tapSec = 30;
    PlayerPrefs::gTap = false;
    runTask(PlayerPrefs::load());
    EXPECT_EQ(PlayerPrefs::tapSec, 15);
    EXPECT_TRUE(PlayerPrefs::gTap);
}

struct LoadCase {
    // Also becomes part of the gtest name, so it has to be unique in the list and free of spaces
    // and punctuation.
    const char* name;
    std::string stored;
    // Takes no argument because it reads the static members, so it means something only after
    // load() has run.
    std::function<bool()> holds;
    // Test names and failure messages show the case's name.
    friend void PrintTo(const LoadCase& value, std::ostream* out) { *out << value.name; }
};

class PlayerPrefsLoad : public PlayerPrefsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(PlayerPrefsLoad, KeepsEachValidValueAndClampsOrDefaultsTheRest) {
    store(GetParam().stored);
    runTask(PlayerPrefs::load());
    // On failure the whole set of settings is printed, since the condition itself yields only true
    // or false.
    EXPECT_TRUE(GetParam().holds()) << PlayerPrefs::toJson().dump();
}

// Compares the full dump, so one stray setting is enough to make it false.
bool allDefaults() {
    return PlayerPrefs::toJson().dump() == defaultsText;
}

using P = PlayerPrefs;
using Bands = std::array<double, 5>;

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerPrefsLoad,
    ::testing::Values(
        LoadCase{"SpeedAboveRangeGivesOne", R"({"speed":8})", [] { return P::speed == 1.0; }},
        LoadCase{"SpeedBelowRangeGivesOneNotTheBound", R"({"speed":0.1})",
                 [] { return P::speed == 1.0; }},
        LoadCase{"SpeedAtLowerBoundLoads", R"({"speed":0.25})", [] { return P::speed == 0.25; }},
        LoadCase{"SpeedAsIntegerLoads", R"({"speed":2})", [] { return P::speed == 2.0; }},
        LoadCase{"SpeedAsTextGivesOne", R"({"speed":"2.0"})", [] { return P::speed == 1.0; }},
        LoadCase{"AspectAboveRangeClamps", R"({"aspect":9})", [] { return P::aspect == 4; }},
        LoadCase{"AspectBelowRangeClamps", R"({"aspect":-3})", [] { return P::aspect == 0; }},
        LoadCase{"AspectAsRealIsNotAnInteger", R"({"aspect":2.0})", [] { return P::aspect == 0; }},
        LoadCase{"AspectHugeClamps", R"({"aspect":18446744073709551615})",
                 [] { return P::aspect == 4; }},
        LoadCase{"EqBandsClampEachBand", R"({"eqBands":[20,-20,3,0,1.5]})",
                 [] {
                     // Each band is held to -12 to 12 separately: 20 becomes 12, -20 becomes -12
                     // and the other three stay. A list with the wrong length or a text entry is
                     // dropped whole, as the next two cases show.
                     return P::eqBands == Bands{12.0, -12.0, 3.0, 0.0, 1.5};
                 }},
        LoadCase{"EqBandsOfFourAreIgnored", R"({"eqBands":[1,2,3,4]})",
                 [] { return P::eqBands == Bands{}; }},
        LoadCase{"EqBandsWithTextAreIgnored", R"({"eqBands":[1,2,"3",4,5]})",
                 [] { return P::eqBands == Bands{}; }},
        LoadCase{"EqAnyTextLoads", R"({"eq":"rock"})", [] { return P::eq == u"rock"; }},
        LoadCase{"RepeatInCapitalsIsIgnored", R"({"repeat":"ONE"})",
                 [] { return P::repeat == PlayRepeat::off; }},
        LoadCase{"RepeatByNameLoads", R"({"repeat":"one"})",
                 [] { return P::repeat == PlayRepeat::one; }},
        LoadCase{"SubSizeOutsideTheSetIsIgnored", R"({"subSize":33})",
                 [] { return P::subSize == 32.0; }},
        LoadCase{"SubSizeInTheSetLoads", R"({"subSize":24})", [] { return P::subSize == 24.0; }},
        LoadCase{"TapSecOutsideTheSetIsIgnored", R"({"tapSec":20})",
                 [] { return P::tapSec == 10; }},
        LoadCase{"TapSecAsRealIsIgnored", R"({"tapSec":15.0})", [] { return P::tapSec == 10; }},
        LoadCase{"CrossfadeOutsideTheSetIsIgnored", R"({"crossfade":5})",
                 [] { return P::crossfade == 0; }},
        LoadCase{"CrossfadeInTheSetLoads", R"({"crossfade":12})",
                 [] { return P::crossfade == 12; }},
        LoadCase{"HoldSpeedAsIntegerInTheSetLoads", R"({"holdSpeed":3})",
                 [] { return P::holdSpeed == 3.0; }},
        LoadCase{"HoldSpeedOutsideTheSetIsIgnored", R"({"holdSpeed":2.5})",
                 [] { return P::holdSpeed == 2.0; }},
        LoadCase{"NowPlayingOutsideTheSetIsIgnored", R"({"nowPlaying":"deck"})",
                 [] { return P::nowPlaying == u"record"; }},
        LoadCase{"SubColorAndPositionClamp", R"({"subColor":7,"subPos":-1})",
                 [] { return P::subColor == 2 && P::subPos == 0; }},
        LoadCase{"FlagAsNumberIsIgnored", R"({"subBg":0,"gTap":false})",
                 [] { return P::subBg && !P::gTap; }},
        LoadCase{"OneBadValueLeavesTheOthers", R"({"speed":99,"tapSec":5,"bgAudio":true})",
                 [] { return P::speed == 1.0 && P::tapSec == 5 && P::bgAudio; }},
        LoadCase{"AListInsteadOfAnObjectGivesDefaults", R"([{"speed":2}])", allDefaults},
        LoadCase{"DamagedJsonGivesDefaults", R"({"speed":2)", allDefaults},
        LoadCase{"EmptyTextGivesDefaults", "", allDefaults}),
    testing_support::CaseName{});

TEST_F(PlayerPrefsTest, AValueOfAnotherTypeUnderTheKeyGivesDefaults) {
    // Stores an integer where load() expects text, so the key exists but holds no usable string.
    ASSERT_TRUE(prefs->setInt(QString::fromLatin1(player_prefs_key::store), 5));
    // Moved off its default first, so that the final check proves load() reset the members and
    // didn't just leave them alone.
    PlayerPrefs::aspect = 3;
    runTask(PlayerPrefs::load());
    EXPECT_TRUE(allDefaults());
}

} // namespace
