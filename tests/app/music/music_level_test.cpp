// The effective volume of music alone: the user's volume within 100..200, the song's gain only
// while the option is on, the sleep fade's factor, and the level within 0..200.

#include "app/music/music_level.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace music_test {
namespace {

struct LevelCase {
    const char* name;
    double volume;
    double gainFactor;
    bool replayGain;
    double sleepFactor;
    double level;
};

const LevelCase kLevels[] = {
    {"TheVolumeAlone", 150, 0.5, false, 1, 150},
    {"UnderAHundredIsAHundred", 40, 1, false, 1, 100},
    {"OverTwoHundredIsTwoHundred", 260, 1, false, 1, 200},
    {"TheSongsGainWithTheOption", 150, 0.5, true, 1, 75},
    {"AGainAboveOneStopsAtTwoHundred", 150, 2, true, 1, 200},
    {"TheSleepFadeOnTop", 200, 0.5, true, 0.25, 25},
    {"TheEndOfTheSleepFadeIsSilence", 200, 1, true, 0, 0},
};

class MusicLevelOf : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MusicLevelOf, IsTheVolumeTimesTheGainAndTheSleepFade) {
    const LevelCase& c = GetParam();
    MusicLevel level;
    level.setVolume(c.volume);
    level.setGainFactor(c.gainFactor);
    EXPECT_DOUBLE_EQ(level.level(c.replayGain, c.sleepFactor), c.level);
}
INSTANTIATE_TEST_SUITE_P(Cases, MusicLevelOf, ::testing::ValuesIn(kLevels),
                         testing_support::CaseName());

TEST(MusicLevel, AResetIsTheFullVolumeWithoutAGain) {
    MusicLevel level;
    level.setVolume(180);
    level.setGainFactor(0.5);
    level.reset();
    EXPECT_EQ(level.volume(), 100);
    EXPECT_EQ(level.gainFactor(), 1);
    EXPECT_DOUBLE_EQ(level.level(true, 1), 100);
}

} // namespace
} // namespace music_test
