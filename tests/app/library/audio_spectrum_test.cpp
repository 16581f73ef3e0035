// The validity rules of the spectrum byte form, and what a valid spectrum reads.

#include "app/media/audio_spectrum.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// A header of the frame duration and band count, then `frameBytes` level bytes 0, 1, 2...
QByteArray spectrumBytes(quint32 frameMicros, int bands, int frameBytes) {
    // The duration goes in highest byte first: 40000 is 0x9C40 and becomes 00 00 9C 40. With the
    // single byte for the bands the header is 5 bytes long, the offset the tests below use.
    QByteArray bytes;
    bytes.append(static_cast<char>((frameMicros >> 24) & 0xFF));
    bytes.append(static_cast<char>((frameMicros >> 16) & 0xFF));
    bytes.append(static_cast<char>((frameMicros >> 8) & 0xFF));
    bytes.append(static_cast<char>(frameMicros & 0xFF));
    // One byte holds the band count, so 255 is the most a header can state.
    bytes.append(static_cast<char>(bands));
    for (int i = 0; i < frameBytes; ++i) {
        // Level bytes start again at 0 after 255, which matters only for inputs longer than 256
        // levels, such as the 510 of the case with the most bands.
        bytes.append(static_cast<char>(i & 0xFF));
    }
    return bytes;
}

// The refused cases leave frameMicros and frames at their defaults, since the test returns before
// it compares them.
struct ParseCase {
    const char* name;
    QByteArray bytes;
    // None when the bytes must be refused.
    std::optional<int> bands;
    quint32 frameMicros = 0;
    qsizetype frames = 0;
};

class AudioSpectrumParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AudioSpectrumParse, AcceptsOnlyAHeaderWithOneWholeFrameAtLeast) {
    const ParseCase& c = GetParam();
    const auto spectrum = AudioSpectrum::parse(c.bytes);
    // This has to be an ASSERT: on a mismatch the test ends here, before an empty optional is
    // dereferenced below.
    ASSERT_EQ(spectrum.has_value(), c.bands.has_value());
    if (!spectrum) {
        return;
    }
    EXPECT_EQ(spectrum->bands(), *c.bands);
    EXPECT_EQ(spectrum->frameMicros(), c.frameMicros);
    EXPECT_EQ(spectrum->frameCount(), c.frames);
    // The data is everything after the header, including an incomplete last frame: 11 level bytes
    // of 4 bands count as 2 frames, yet all 11 stay in the data.
    EXPECT_EQ(spectrum->data().size(), c.bytes.size() - 5);
}

// The cases sit on both sides of each limit: 15 level bytes for 16 bands are refused, 16 make one
// frame. Durations with the top bit set show that the four bytes are read as an unsigned number.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSpectrumParse,
    ::testing::Values(
        ParseCase{"Empty", QByteArray(), std::nullopt},
        ParseCase{"FourBytes", spectrumBytes(1000, 2, 0).left(4), std::nullopt},
        ParseCase{"ZeroFrameDuration", spectrumBytes(0, 2, 4), std::nullopt},
        ParseCase{"ZeroBands", spectrumBytes(1000, 0, 4), std::nullopt},
        ParseCase{"HeaderOnly", spectrumBytes(1000, 1, 0), std::nullopt},
        ParseCase{"OneByteShortOfAFrame", spectrumBytes(1000, 16, 15), std::nullopt},
        ParseCase{"ExactlyOneFrame", spectrumBytes(1000, 16, 16), 16, 1000, 1},
        ParseCase{"OneBandOneFrame", spectrumBytes(1, 1, 1), 1, 1, 1},
        ParseCase{"IncompleteLastFrameIsNoFrame", spectrumBytes(20000, 4, 11), 4, 20000, 2},
        ParseCase{"MostBands", spectrumBytes(50000, 255, 510), 255, 50000, 2},
        ParseCase{"LargestDurationIsUnsigned", spectrumBytes(0xFFFFFFFFu, 2, 2), 2, 0xFFFFFFFFu, 1},
        ParseCase{"HighBitDurationIsNotNegative", spectrumBytes(0x80000000u, 1, 3), 1, 0x80000000u,
                  3}),
    testing_support::CaseName{});

TEST(AudioSpectrum, ReadsTheFramesFromTheGivenBytesWithoutACopy) {
    const QByteArray bytes = spectrumBytes(40000, 3, 6);
    const auto spectrum = AudioSpectrum::parse(bytes);
    ASSERT_TRUE(spectrum);
    // Equal addresses, and not just equal content, prove that the spectrum shares the caller's
    // buffer and starts right behind the header.
    EXPECT_EQ(spectrum->data().data(), bytes.constData() + 5);
    EXPECT_EQ(spectrum->data(), QByteArrayView(bytes).sliced(5));
    // Band 0 first in each frame: the second frame's band 0 is the fourth level byte.
    EXPECT_EQ(static_cast<unsigned char>(spectrum->data()[3]), 3);
}

// The caller's array is gone before the levels are read. As the bytes are not copied either, the
// spectrum has to hold its own share of the buffer; a bare view would dangle here.
TEST(AudioSpectrum, StaysValidAfterTheCallerDroppedItsBytes) {
    std::optional<AudioSpectrum> spectrum;
    {
        QByteArray bytes = spectrumBytes(1000, 2, 4);
        spectrum = AudioSpectrum::parse(bytes);
    }
    ASSERT_TRUE(spectrum);
    EXPECT_EQ(static_cast<unsigned char>(spectrum->data()[3]), 3);
}

// A spectrum of the given levels, frame after frame.
AudioSpectrum spectrumOf(quint32 frameMicros, int bands, std::initializer_list<int> levels) {
    QByteArray bytes = spectrumBytes(frameMicros, bands, 0);
    for (int level : levels) {
        bytes.append(static_cast<char>(level));
    }
    // The result is dereferenced unchecked, so the arguments must form a valid spectrum: a
    // duration and band count above zero and at least one whole frame.
    return *AudioSpectrum::parse(bytes);
}

// Expected levels are written on the byte scale of 0 to 255, as the spectra are, while levelAt()
// answers from 0 to 1.
struct LevelCase {
    const char* name;
    AudioSpectrum spectrum;
    std::chrono::microseconds position;
    double band;
    double level; // times 255
};

class AudioSpectrumLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(AudioSpectrumLevel, InterpolatesBetweenFramesAndBands) {
    const LevelCase& c = GetParam();
    // The tolerance takes up the rounding of the division by 255 and of the blending.
    EXPECT_NEAR(c.spectrum.levelAt(c.position, c.band) * 255.0, c.level, 1e-6);
}

using std::chrono::microseconds;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The two ends of the qint64 range, used as positions far outside any spectrum, where the level
// has to be 0.
constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
constexpr qint64 kSmallest = std::numeric_limits<qint64>::min();

// Three frames of two bands, 1000 µs each.
const AudioSpectrum kThree = spectrumOf(1000, 2, {51, 102, 0, 255, 200, 100});
// Two frames of the longest duration, 4294967295 µs.
const AudioSpectrum kLongest = spectrumOf(0xFFFFFFFFu, 1, {10, 250});

// Halfway between 51 and 102 is 76.5, and 500 µs is halfway from 51 to 0, so 25.5. At 1250 µs a
// quarter of the second frame has passed: 0.75 * 127.5 + 0.25 * 150 = 133.125. Bands outside the
// range are held to the nearest one, but time is not: the start of the last frame still has its
// level, and one microsecond later it is 0. The longest frames need positions beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSpectrumLevel,
    ::testing::Values(
        LevelCase{"StartOfAOneFrameSpectrum", spectrumOf(1000, 1, {77}), microseconds(0), 0, 77},
        LevelCase{"BandBetweenTwo", kThree, microseconds(0), 0.5, 76.5},
        LevelCase{"BandPastTheLastIsTheLast", kThree, microseconds(0), 1.5, 102},
        LevelCase{"BandBelowZeroIsTheFirst", kThree, microseconds(0), -3, 51},
        LevelCase{"NaNBandIsTheFirst", kThree, microseconds(0), kNaN, 51},
        LevelCase{"InfiniteBandIsTheLast", kThree, microseconds(0), kInfinity, 102},
        LevelCase{"HalfwayBetweenFrames", kThree, microseconds(500), 0, 25.5},
        LevelCase{"BetweenFramesAndBands", kThree, microseconds(1250), 0.5,
                  0.75 * 127.5 + 0.25 * 150},
        LevelCase{"ExactlyTheLastFramesStart", kThree, microseconds(2000), 1, 100},
        LevelCase{"JustPastTheLastFramesStart", kThree, microseconds(2001), 1, 0},
        LevelCase{"BeforeTheStart", kThree, microseconds(-1), 0, 0},
        LevelCase{"LargestPosition", kThree, microseconds(kLargest), 0, 0},
        LevelCase{"SmallestPosition", kThree, microseconds(kSmallest), 0, 0},
        LevelCase{"LongestFramesHalfway", kLongest, microseconds(2147483648), 0,
                  10 + 240 * (2147483648.0 / 4294967295.0)},
        LevelCase{"LongestFramesLastStart", kLongest, microseconds(4294967295), 0, 250},
        LevelCase{"LongestFramesPastTheLastStart", kLongest, microseconds(4294967296), 0, 0}),
    testing_support::CaseName{});

TEST(AudioSpectrum, MixesOfFullLevelsNeverPassOne) {
    // Blending weights can add up to slightly more than 1 in floating point, which would show as a
    // level above 1 when every input is full.
    const AudioSpectrum full = spectrumOf(997, 3, {255, 255, 255, 255, 255, 255});
    double highest = 0;
    // Position 997 is the start of the second and last frame, so the loop covers every position
    // that has a level; the bands run from 0 to 2 in steps of 0.01.
    for (int position = 0; position <= 997; ++position) {
        for (int step = 0; step <= 200; ++step) {
            highest = std::max(highest, full.levelAt(microseconds(position), step / 100.0));
        }
    }
    // The comparison is exact on purpose, as a tolerance would hide the overshoot. Starting from
    // 0, it also shows that the full level is reached.
    EXPECT_EQ(highest, 1.0);
}

} // namespace
